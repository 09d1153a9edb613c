// Every way of asking for the batch window reads its row count by the same rule.
#include "app/InstanceChannel.h"
#include "cli/CommandLine.h"
#include "quickinject/view/HUDViewModel.h"

#include <gtest/gtest.h>

using namespace pelto;

TEST(BatchRowRule, PaletteCommandLineAndInstanceLineAgree) {
    struct Row {
        const char* count;
        std::optional<int> rows; // nothing: not a whole number
    };
    // The count is clamped to 1 through 1000: "0" and "-3" give 1, and "5000" gives 1000. Numbers
    // too long for an int are clamped by their sign, so they are not treated as unreadable the way
    // "2.5" is.
    const Row rows[] = {
        {"25", 25},
        {"+7", 7},
        {"0", 1},
        {"-3", 1},
        {"1000", 1000},
        {"5000", 1000},
        {"99999999999999999999999", 1000},
        {"-99999999999999999999999", 1},
        {"x", std::nullopt},
        {"2.5", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.count);
        const std::string count = row.count;

        const auto parsed = cli::parseCommandLine({"open", "batch", count});
        // A mismatch must stop the test here, because the branches below take either the value or
        // the error out of parsed.
        ASSERT_EQ(parsed.hasValue(), row.rows.has_value());
        if (row.rows) {
            EXPECT_EQ(std::get<cli::OpenBatchRequest>(*parsed).rows, *row.rows);
        } else {
            EXPECT_EQ(parsed.error().message,
                      "open batch: ROWS must be a whole number, not \"" + count + "\"");
        }

        const auto line = parseInstanceCommandLine("open batch " + count);
        // A refused line becomes nothing, so one comparison covers both readable and unreadable
        // counts.
        EXPECT_EQ(line ? std::optional<int>(line->rows) : std::nullopt, row.rows);

        // The palette asks for the default count when the count is unreadable.
        if (!count.empty()) {
            EXPECT_EQ(HUDViewModel::parseBatchCommand(QString::fromStdString("batch " + count)),
                      row.rows.value_or(defaultBatchRowCount));
        }
    }
    // Leaving ROWS out gives the default, unlike the empty ROWS in the table, which is an error.
    const auto bare = cli::parseCommandLine({"open", "batch"});
    EXPECT_EQ(std::get<cli::OpenBatchRequest>(*bare).rows, defaultBatchRowCount);
    EXPECT_EQ(HUDViewModel::parseBatchCommand(QStringLiteral("batch")), defaultBatchRowCount);
}
