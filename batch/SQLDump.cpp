/*
 * Turns the tables of an SQL source into generators whose foreign keys agree without storing one
 * generated key. SQLDump::make resolves the foreign keys to links between column positions, orders
 * the tables so that parents come before children, and builds the generators in that order. A
 * child's key column gets a source that computes a parent record number and asks the parent's
 * generator for that record, so that generator must exist, with its own sources set, before the
 * child's. sourceTables and dumpTables prepare the input.
 */
#include "SQLDump.h"

#include "engine/Text.h"

#include <algorithm>

namespace pelto {

namespace {

// Scatters a number over all 64 bits, so that neighbouring record numbers give unrelated draws. A
// change to a constant or shift changes the parents drawn for every seed.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Depends on the bytes alone, so a table name gives the same number in every run, which std::hash
// does not promise. The cast keeps bytes above 127 from being sign-extended where char is signed.
std::uint64_t textHash(std::string_view text) {
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
    }
    return hash;
}

bool sameName(const std::string& a, const std::string& b) {
    return caseFolded(a) == caseFolded(b);
}

// An exact match anywhere in the list goes before a match that ignores case: with columns ID and
// id, the name id finds the second one, not the first.
std::optional<std::size_t> columnNamed(const std::vector<FieldMapping>& mappings,
                                       const std::string& name) {
    for (std::size_t c = 0; c < mappings.size(); ++c) {
        if (mappings[c].field.name == name) {
            return c;
        }
    }
    for (std::size_t c = 0; c < mappings.size(); ++c) {
        if (sameName(mappings[c].field.name, name)) {
            return c;
        }
    }
    return std::nullopt;
}

// A foreign key of a table, resolved to column positions.
struct Link {
    // Only links with a parent found and all columns resolved are kept, so code that walks the
    // list reads parent without testing it. childColumns and parentColumns run in parallel: entry
    // i of one takes its value from entry i of the other.
    std::size_t child = 0;
    std::size_t key = 0; // its index among the child's foreign keys
    std::optional<std::size_t> parent;
    std::vector<std::size_t> childColumns;
    std::vector<std::size_t> parentColumns;
    bool nullable = false; // every column may be NULL
    // Part of the child's key (or a key itself): parents are enumerated rather than drawn,
    // record r taking parent ((r - first) / stride) % parent rows, so that the key's tuples
    // stay distinct as long as there are enough parents.
    std::optional<std::uint64_t> stride;
    bool broken = false; // NULL throughout, to break a cycle
};

bool isNullableColumn(const FieldMapping& mapping) {
    const auto& d = mapping.field.declaration;
    return !d.isPrimaryKey && d.isNullable != false;
}

std::string linkText(const std::vector<DumpTable>& tables, const Link& link) {
    std::string columns;
    for (const std::size_t c : link.childColumns) {
        columns += (columns.empty() ? "" : ", ") + tables[link.child].mappings[c].field.name;
    }
    return qualifiedTableName(tables[link.child].schema) + " (" + columns + ") -> " +
           qualifiedTableName(tables[*link.parent].schema);
}

} // namespace

std::string qualifiedTableName(const ParsedSchema& schema) {
    return (schema.schemaName ? *schema.schemaName + "." : "") + schema.tableName.value_or("");
}

SourceTables sourceTables(const std::vector<SourceDeclaration>& declarations,
                          const ParsedSchema& chosen) {
    SourceTables source;
    for (const auto& declaration : declarations) {
        if (declaration.schema) {
            if (qualifiedTableName(*declaration.schema) == qualifiedTableName(chosen)) {
                // The size before the push is the position this table is about to take. With no
                // match chosen stays 0, and with two tables of the same name the later one wins.
                source.chosen = source.tables.size();
            }
            source.tables.push_back(*declaration.schema);
        }
    }
    return source;
}

std::vector<DumpTable> dumpTables(const SourceTables& source,
                                  const std::vector<FieldMapping>& chosenMappings,
                                  const std::vector<BatchFieldRule>& chosenRules,
                                  const std::vector<AnyMockProvider>& providers, std::uint64_t seed,
                                  const std::vector<std::int64_t>& tableRows) {
    std::vector<DumpTable> tables;
    for (std::size_t t = 0; t < source.tables.size(); ++t) {
        DumpTable table{source.tables[t], {}, {}, t < tableRows.size() ? tableRows[t] : 0};
        if (t == source.chosen) {
            table.mappings = chosenMappings;
            table.rules = chosenRules;
        } else {
            table.mappings = suggestMappings(table.schema.fields, {}, providers);
            BatchDatasetContract contract{seed, {}};
            syncFieldRules(contract, table.mappings);
            table.rules = contract.fieldRules;
        }
        tables.push_back(std::move(table));
    }
    return tables;
}

Expected<SQLDump, SQLDumpError> SQLDump::make(std::vector<DumpTable> tables,
                                              const std::vector<AnyMockProvider>& providers,
                                              SupportedLocale locale, std::uint64_t seed,
                                              std::int64_t firstRecord) {
    SQLDump dump;
    // Resolve every foreign key to its parent table and columns.
    std::vector<Link> links;
    std::vector<std::uint64_t> strides(tables.size(), 1);
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const auto& schema = tables[t].schema;
        for (std::size_t k = 0; k < schema.foreignKeys.size(); ++k) {
            const auto& foreignKey = schema.foreignKeys[k];
            Link link{t, k, std::nullopt, {}, {}, true, std::nullopt, false};
            // The first table with the name wins. Schemas are compared only when both sides state
            // one, and t itself is a candidate, which is how a self-reference is found.
            for (std::size_t p = 0; p < tables.size(); ++p) {
                const auto& parent = tables[p].schema;
                if (parent.tableName && sameName(*parent.tableName, foreignKey.target.table) &&
                    (!foreignKey.target.schema || !parent.schemaName ||
                     sameName(*parent.schemaName, *foreignKey.target.schema))) {
                    link.parent = p;
                    break;
                }
            }
            if (!link.parent) {
                dump.notes_.push_back(qualifiedTableName(schema) + " refers to " +
                                      foreignKey.target.table +
                                      ", which the source does not create: its values are made "
                                      "as for any column");
                continue;
            }
            const auto& parent = tables[*link.parent];
            std::vector<std::string> targetColumns = foreignKey.target.columns;
            if (targetColumns.empty() && parent.schema.primaryKey) {
                targetColumns = parent.schema.primaryKey->columns;
            }
            if (targetColumns.size() != foreignKey.columns.size()) {
                continue;
            }
            // One column that cannot be found drops the whole link: a key with only some of its
            // columns tied to a parent would name no parent record.
            bool resolved = true;
            for (std::size_t i = 0; i < foreignKey.columns.size(); ++i) {
                const auto child = columnNamed(tables[t].mappings, foreignKey.columns[i]);
                const auto parentColumn = columnNamed(parent.mappings, targetColumns[i]);
                if (!child || !parentColumn) {
                    resolved = false;
                    break;
                }
                link.childColumns.push_back(*child);
                link.parentColumns.push_back(*parentColumn);
                link.nullable = link.nullable && isNullableColumn(tables[t].mappings[*child]);
            }
            if (!resolved) {
                continue;
            }
            const TableKey key{foreignKey.columns};
            const bool inPrimaryKey =
                schema.primaryKey &&
                std::all_of(foreignKey.columns.begin(), foreignKey.columns.end(),
                            [&](const std::string& c) {
                                const auto& keyColumns = schema.primaryKey->columns;
                                return std::find(keyColumns.begin(), keyColumns.end(), c) !=
                                       keyColumns.end();
                            });
            const bool unique = std::find(schema.uniqueKeys.begin(), schema.uniqueKeys.end(),
                                          key) != schema.uniqueKeys.end();
            // A self-reference is left out because it has to point to an earlier record, so it is
            // drawn and not enumerated.
            if (*link.parent != t && (inPrimaryKey || unique)) {
                std::uint64_t& stride = strides[t];
                // Strides work like the places of a number. For a primary key made of references
                // to parents with 3 and 4 rows, the first gets stride 1 and the second stride 3;
                // record offset 7 then takes parents 7 % 3 = 1 and 7 / 3 % 4 = 2, and offsets 0 to
                // 11 give twelve different pairs. A unique key outside the primary key enumerates
                // by itself with stride 1.
                link.stride = inPrimaryKey ? stride : 1;
                if (inPrimaryKey) {
                    // An empty parent counts as 1, or the stride would become 0 and later be
                    // divided by.
                    stride *= static_cast<std::uint64_t>(std::max<std::int64_t>(parent.rows, 1));
                }
            }
            links.push_back(std::move(link));
        }
    }

    // Parents first: repeatedly take the first table (in source order) whose parents are all
    // placed; when none is left, break a cycle at a nullable link.
    std::vector<bool> placed(tables.size(), false);
    // Each pass places one table or breaks one link, so the loop ends. Starting again from the
    // first table after each placement keeps close to the source's order: for A referring to B,
    // then B, then C, the result is B, A, C.
    while (dump.order_.size() < tables.size()) {
        const auto ready = [&](std::size_t t) {
            return std::none_of(links.begin(), links.end(), [&](const Link& link) {
                return link.child == t && !link.broken && *link.parent != t &&
                       !placed[*link.parent];
            });
        };
        bool progressed = false;
        for (std::size_t t = 0; t < tables.size(); ++t) {
            if (!placed[t] && ready(t)) {
                placed[t] = true;
                dump.order_.push_back(t);
                progressed = true;
                break;
            }
        }
        if (progressed) {
            continue;
        }
        // Nothing is ready, so the first link that joins two unplaced tables and may be NULL is
        // given up. The next pass then tests its child again without it.
        const auto open = std::find_if(links.begin(), links.end(), [&](const Link& link) {
            return !placed[link.child] && !link.broken && link.nullable &&
                   *link.parent != link.child && !placed[*link.parent];
        });
        if (open == links.end()) {
            std::string names;
            std::string cycle;
            for (std::size_t t = 0; t < tables.size(); ++t) {
                if (!placed[t]) {
                    names += (names.empty() ? "" : ", ") + qualifiedTableName(tables[t].schema);
                }
            }
            for (const auto& link : links) {
                if (!placed[link.child] && !link.broken && *link.parent != link.child &&
                    !placed[*link.parent]) {
                    cycle += (cycle.empty() ? "" : "; ") + linkText(tables, link);
                }
            }
            return unexpected(SQLDumpError{"cannot fill the tables " + names +
                                           ": their required foreign keys refer to each other (" +
                                           cycle + ") and none may be NULL"});
        }
        open->broken = true;
        dump.notes_.push_back(linkText(tables, *open) +
                              " is NULL in every row: the tables refer to each other");
    }

    // Generators in that order, each child's key columns reading its parents' generators.
    dump.generators_.resize(tables.size());
    for (const std::size_t t : dump.order_) {
        auto generator = std::make_shared<RecordGenerator>(tables[t].mappings, providers, locale,
                                                           seed, tables[t].rules);
        // The key comes from the table's name and not from its position, so the draws stay the
        // same when tables are reordered in the source.
        const std::uint64_t tableKey = mix(seed ^ textHash(qualifiedTableName(tables[t].schema)));
        for (const auto& link : links) {
            if (link.child != t) {
                continue;
            }
            // A table that reads itself goes through a copy of its generator: a source that held
            // the generator it is stored in would keep it alive for good.
            const bool self = *link.parent == t;
            const std::int64_t parentRows = tables[*link.parent].rows;
            const std::uint64_t linkKey = mix(tableKey ^ mix(link.key + 1));
            // The parent record of child record r, or nothing for NULL.
            const auto parentOf =
                [self, parentRows, linkKey, firstRecord, stride = link.stride,
                 nullable = link.nullable](std::int64_t r) -> std::optional<std::int64_t> {
                const std::uint64_t draw = mix(linkKey ^ static_cast<std::uint64_t>(r));
                if (self) {
                    // Record firstRecord + 5 draws among the five records before it. The first one
                    // has none, so it takes NULL, or itself when the key is required.
                    const std::int64_t earlier = r - firstRecord;
                    if (earlier <= 0) {
                        return nullable ? std::nullopt : std::optional(r);
                    }
                    return firstRecord +
                           static_cast<std::int64_t>(draw % static_cast<std::uint64_t>(earlier));
                }
                // Without parent rows there is no key to take, and the remainder below would
                // divide by zero.
                if (parentRows <= 0) {
                    return std::nullopt;
                }
                const auto rows = static_cast<std::uint64_t>(parentRows);
                const std::uint64_t k =
                    stride ? static_cast<std::uint64_t>(r - firstRecord) / *stride % rows
                           : draw % rows;
                return firstRecord + static_cast<std::int64_t>(k);
            };
            // A self-reference reads this table's generator as it is before its own links
            // are set: the parent key columns are made by the table's own providers.
            const std::shared_ptr<const RecordGenerator> parent =
                self ? std::make_shared<RecordGenerator>(*generator)
                     : dump.generators_[*link.parent];
            // All columns of the link ask parentOf with the same r and get the same parent record,
            // so a composite key is taken whole from one record.
            for (std::size_t i = 0; i < link.childColumns.size(); ++i) {
                const std::size_t parentColumn = link.parentColumns[i];
                // A source that returns false gives NULL. The parent of a broken link may come
                // later in the order, so its generator can still be a null pointer here and must
                // not be used.
                if (link.broken) {
                    generator->setColumnSource(link.childColumns[i],
                                               [](std::int64_t, std::string&) { return false; });
                    continue;
                }
                // Everything is captured by value, because the source outlives the links and the
                // loop variables of make. The shared pointer keeps the parent's generator alive.
                generator->setColumnSource(
                    link.childColumns[i],
                    [parent, parentOf, parentColumn](std::int64_t r, std::string& out) {
                        const auto record = parentOf(r);
                        if (!record) {
                            return false;
                        }
                        // The parent's whole record is made to read one column. Its own key
                        // columns in turn ask their parents, so a key handed down through several
                        // tables stays the same in all of them.
                        RecordValues values;
                        parent->generate(*record, values);
                        if (values.isNull(parentColumn)) {
                            return false;
                        }
                        out.append(values[parentColumn]);
                        return true;
                    });
            }
        }
        // Stored only when its sources are set, since children built later read it through this
        // entry.
        dump.generators_[t] = std::move(generator);
    }
    dump.tables_ = std::move(tables);
    return dump;
}

} // namespace pelto
