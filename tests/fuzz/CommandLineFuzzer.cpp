// The command line's arguments (split at NUL bytes, as the kernel hands them over), and the
// help text any parsed request asks for.

#include "FuzzCheck.h"
#include "cli/CommandLine.h"

using namespace pelto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::bytes(data, size);
    std::vector<std::string> arguments;
    // A NUL ends an argument instead of separating two, so gen NUL uuid NUL gives two arguments
    // and no empty third. Empty input gives none, and splitting stops at 64.
    for (std::size_t start = 0; start < input.size() && arguments.size() < 64;) {
        const std::size_t end = input.find('\0', start);
        arguments.emplace_back(input.substr(start, end - start));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    const auto command = cli::parseCommandLine(arguments);
    if (!command) {
        // A refused command line must come with a message; there is no command to look at after
        // that.
        PELTO_FUZZ_CHECK(!command.error().description().empty());
        return 0;
    }
    if (const auto* help = std::get_if<cli::HelpRequest>(&*command)) {
        PELTO_FUZZ_CHECK(!cli::helpText(help->topic).empty());
    }
    if (const auto* gen = std::get_if<cli::GenOptions>(&*command)) {
        PELTO_FUZZ_CHECK(gen->count >= 0);
    }
    if (const auto* batch = std::get_if<cli::BatchOptions>(&*command)) {
        // An absent row count is allowed and passes as 0; only a negative one breaks the property.
        PELTO_FUZZ_CHECK(batch->rows.value_or(0) >= 0);
    }
    if (const auto* open = std::get_if<cli::OpenBatchRequest>(&*command)) {
        // Opening a batch needs at least one row, whereas the gen and batch counts may be 0.
        PELTO_FUZZ_CHECK(open->rows >= 1);
    }
    return 0;
}
