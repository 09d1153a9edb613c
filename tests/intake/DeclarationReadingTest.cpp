// What the JSON, JSON Schema and TypeScript readers declare per field, nested fields and
// array items included, over fixtures in the shape of real sources and over the corners of
// each source's grammar.

#include "IntakeFixtures.h"
#include "intake/ClipboardParser.h"
#include "intake/SourceReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace pelto;

namespace {

// PELTO_INTAKE_FIXTURES has to be a string naming the fixture folder. A file that is missing or
// empty leaves the stream's text empty, which the check reports with the file's name; the caller
// then goes on with an empty string. It has to be EXPECT, since GoogleTest's ASSERT macros return
// without a value and so cannot stand in a function that returns a string.
std::string fixture(const std::string& name) {
    std::ifstream file(std::string(PELTO_INTAKE_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

// Prints a number as a stream does by default, with up to six significant digits and no trailing
// zeros: 0.01 stays 0.01 and 50.0 becomes 50, where std::to_string would give 0.010000 and
// 50.000000. Bounds that differ only after the sixth digit look equal in the expected lines.
std::string number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// The declaration in one line: its kind, then each member the source stated.
std::string describe(const FieldDeclaration& d) {
    // The kind opens every line, so each later part can put its own space in front. A part that is
    // not set prints nothing, which means an expected line also asserts what the reader must not
    // declare: 'id: integer' fails as soon as a bound or a format turns up.
    std::string text(rawValue(d.kind));
    auto add = [&](const std::string& part) { text += " " + part; };
    if (d.typeReference) {
        add("ref=" + *d.typeReference);
    }
    if (d.format) {
        add("format=" + *d.format);
    }
    if (d.hasTimeZone) {
        add("tz");
    }
    // Three outcomes, not two: nothing when the source did not say, nullable for true, not-null
    // for false. The outer test asks whether a value is present and the inner one reads it.
    // Samples leave it unset for values seen without null, while a required schema property
    // without null gets not-null.
    if (d.isNullable) {
        add(*d.isNullable ? "nullable" : "not-null");
    }
    // Separate from nullable: optional means the member may be absent, nullable that its value may
    // be null, and a field such as customer.name in the order schema is both.
    if (d.isOptional) {
        add("optional");
    }
    // The test is for presence, not for a value above zero, so a stated length of 0 would still be
    // printed.
    if (d.minLength) {
        add("minLength=" + std::to_string(*d.minLength));
    }
    if (d.maxLength) {
        add("maxLength=" + std::to_string(*d.maxLength));
    }
    if (d.minItems) {
        add("minItems=" + std::to_string(*d.minItems));
    }
    if (d.maxItems) {
        add("maxItems=" + std::to_string(*d.maxItems));
    }
    if (d.uniqueItems) {
        add("uniqueItems");
    }

    // The exclusive flag only chooses the sign and shows only together with a bound. Draft 4's
    // minimum 0 with exclusiveMinimum true prints >0. With Draft 6's minimum 5 and
    // exclusiveMinimum 2 the reader keeps the tighter 5 and prints >=5; maximum 10 with
    // exclusiveMaximum 10 prints <10, since excluding the 10 is tighter.
    if (d.minimum) {
        add((d.exclusiveMinimum ? ">" : ">=") + number(*d.minimum));
    }
    if (d.maximum) {
        add((d.exclusiveMaximum ? "<" : "<=") + number(*d.maximum));
    }
    // The reader drops a step of 0, so the 'bad' property in the corner cases expects no
    // multipleOf at all.
    if (d.multipleOf) {
        add("multipleOf=" + number(*d.multipleOf));
    }
    // Values are joined in the reader's order, as in DE|TR|US. A null among a schema's enum values
    // does not appear here; it makes the field nullable instead.
    if (!d.enumValues.empty()) {
        std::string values;
        for (const auto& value : d.enumValues) {
            values += (values.empty() ? "" : "|") + value;
        }
        add("enum=" + values);
    }
    if (d.pattern) {
        add("pattern=" + *d.pattern);
    }
    // The default is printed as the reader stored it, quotes included: the status field shows
    // default="pending", while its enum values carry no quotes.
    if (d.defaultValue) {
        add("default=" + *d.defaultValue);
    }
    return text;
}

using Lines = std::vector<std::string>;

// Every field as "path: declaration", depth first in the reader's order; array items are
// "path[]", members "path.member".
void flatten(const ParsedField& field, const std::string& path, Lines& lines) {
    // The field's own line goes in before its children's, which gives the parent-first order the
    // tables rely on.
    lines.push_back(path + ": " + describe(field.declaration));
    // An item is reached by its place, not its name, so only [] is added to the path. Nested
    // arrays add one pair per level: g of type Array<Tag>[] gives g, g[], g[][] and then
    // g[][].label. Children are held by value in vectors, so the tree has no cycles and the
    // recursion ends at the leaves.
    for (const auto& item : field.declaration.items) {
        flatten(item, path + "[]", lines);
    }
    for (const auto& member : field.declaration.fields) {
        flatten(member, path + "." + member.name, lines);
    }
}

// Starts each path with the bare field name, so top-level fields have no leading dot.
Lines flattened(const ParsedSchema& schema) {
    Lines lines;
    for (const auto& field : schema.fields) {
        flatten(field, field.name, lines);
    }
    return lines;
}

} // namespace

// Reads whole sources in one go, to catch rules that work alone but clash when combined. The
// expected lists are exact, in content and in order. Top-level fields from JSON and JSON Schema
// come sorted by name, but their nested members do not: in the sample, data[].total stands before
// data[].itemCount.
TEST(DeclarationReading, Fixtures) {
    struct Row {
        const char* file;
        ParsedInputKind kind;
        Lines expected;
    };
    using P = ParsedInputKind;
    // A type met again inside itself is named but not opened, which keeps the lists finite:
    // lines[].replaces shows ref=OrderLine and no members. In the TypeScript source the members of
    // every interface are listed at the top level one after another, so id appears twice. That
    // listing does not count as being inside the type: Customer's referredBy is opened once, and
    // only referredBy.referredBy stops.
    const Row table[] = {
        {"order.schema.json",
         P::jsonSchemaLike,
         {
             "channel: text optional enum=web",
             "createdAt: dateTime format=date-time tz not-null",
             "customer: object not-null",
             "customer.email: text format=email not-null maxLength=254",
             "customer.name: text nullable optional maxLength=80",
             "customer.website: text format=uri optional",
             "customer.lastLoginIp: ipAddress format=ipv4 optional",
             "customer.billingAddress: object ref=Address optional",
             "customer.billingAddress.street: text not-null maxLength=120",
             "customer.billingAddress.city: text not-null maxLength=60",
             "customer.billingAddress.postalCode: text optional maxLength=10",
             "customer.billingAddress.country: text not-null enum=DE|TR|US",
             "deliveryDate: date format=date nullable optional",
             "discountRate: real optional >0 <1",
             "giftWrapped: boolean optional",
             "id: uuid format=uuid not-null",
             "itemCount: integer optional >=1 <=50",
             "lines: array not-null minItems=1 maxItems=100",
             "lines[]: object ref=OrderLine",
             "lines[].sku: text not-null pattern=^[A-Z]{3}-[0-9]{4}$",
             "lines[].quantity: integer not-null >=1 <1000",
             "lines[].unitPrice: object ref=Money not-null",
             "lines[].unitPrice.amount: real not-null >=0 <=100000 multipleOf=0.01",
             "lines[].unitPrice.currency: text not-null enum=EUR|TRY|USD",
             "lines[].replaces: object ref=OrderLine optional",
             "number: text optional minLength=10 maxLength=10 pattern=^ORD-[0-9]{6}$",
             "parentOrder: object nullable optional",
             "pickupTime: time format=time tz optional",
             "shippingAddress: object ref=Address optional",
             "shippingAddress.street: text not-null maxLength=120",
             "shippingAddress.city: text not-null maxLength=60",
             "shippingAddress.postalCode: text optional maxLength=10",
             "shippingAddress.country: text not-null enum=DE|TR|US",
             "shippingAddress.recipient: text not-null",
             "status: text not-null enum=pending|paid|shipped|cancelled default=\"pending\"",
             "tags: array optional uniqueItems",
             "tags[]: text minLength=1 maxLength=20",
             "total: object ref=Money not-null",
             "total.amount: real not-null >=0 <=100000 multipleOf=0.01",
             "total.currency: text not-null enum=EUR|TRY|USD",
         }},
        {"order-response.json",
         P::jsonSample,
         {
             "data: array",
             "data[]: object",
             "data[].id: integer",
             "data[].number: text",
             "data[].status: text",
             "data[].total: real",
             "data[].itemCount: integer",
             "data[].giftWrapped: boolean",
             "data[].couponCode: text nullable",
             "data[].createdAt: dateTime tz",
             "data[].deliveryDate: date nullable",
             "data[].customer: object",
             "data[].customer.id: integer",
             "data[].customer.email: text",
             "data[].customer.name: text nullable",
             "data[].customer.address: object nullable",
             "data[].customer.address.street: text",
             "data[].customer.address.city: text",
             "data[].customer.address.postalCode: text",
             "data[].customer.marketingOptIn: boolean",
             "data[].lines: array",
             "data[].lines[]: object",
             "data[].lines[].sku: text",
             "data[].lines[].quantity: integer",
             "data[].lines[].unitPrice: real",
             "data[].lines[].discount: real nullable",
             "data[].lines[].engraving: text optional",
             "data[].tags: array",
             "data[].tags[]: text",
             "data[].ratings: array optional",
             "data[].ratings[]: real",
             "links: object",
             "links.self: text",
             "links.next: none nullable",
             "meta: object",
             "meta.page: integer",
             "meta.perPage: integer",
             "meta.total: integer",
             "meta.hasMore: boolean",
         }},
        {"orders.ts",
         P::typeScriptShape,
         {
             "amount: real",
             "currency: text ref=Currency enum=EUR|USD|GBP",
             "street: text",
             "city: text",
             "postalCode: text optional",
             "country: text",
             "id: text",
             "email: text",
             "name: text nullable",
             "shippingAddress: object ref=Address optional",
             "shippingAddress.street: text",
             "shippingAddress.city: text",
             "shippingAddress.postalCode: text optional",
             "shippingAddress.country: text",
             "referredBy: object ref=Customer nullable optional",
             "referredBy.id: text",
             "referredBy.email: text",
             "referredBy.name: text nullable",
             "referredBy.shippingAddress: object ref=Address optional",
             "referredBy.shippingAddress.street: text",
             "referredBy.shippingAddress.city: text",
             "referredBy.shippingAddress.postalCode: text optional",
             "referredBy.shippingAddress.country: text",
             "referredBy.referredBy: object ref=Customer nullable optional",
             "sku: text",
             "quantity: real",
             "unitPrice: object ref=Money",
             "unitPrice.amount: real",
             "unitPrice.currency: text ref=Currency enum=EUR|USD|GBP",
             "giftWrap: boolean optional",
             "id: text",
             "status: text ref=OrderStatus enum=pending|paid|shipped|cancelled",
             "priority: integer enum=1|2|3",
             "customer: object ref=Customer",
             "customer.id: text",
             "customer.email: text",
             "customer.name: text nullable",
             "customer.shippingAddress: object ref=Address optional",
             "customer.shippingAddress.street: text",
             "customer.shippingAddress.city: text",
             "customer.shippingAddress.postalCode: text optional",
             "customer.shippingAddress.country: text",
             "customer.referredBy: object ref=Customer nullable optional",
             "items: array",
             "items[]: object ref=OrderItem",
             "items[].sku: text",
             "items[].quantity: real",
             "items[].unitPrice: object ref=Money",
             "items[].unitPrice.amount: real",
             "items[].unitPrice.currency: text ref=Currency enum=EUR|USD|GBP",
             "items[].giftWrap: boolean optional",
             "tags: array",
             "tags[]: text",
             "total: object ref=Money",
             "total.amount: real",
             "total.currency: text ref=Currency enum=EUR|USD|GBP",
             "note: text nullable optional",
             "createdAt: dateTime",
             "metadata: object",
         }},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.file);
        const auto schema = ClipboardParser().parse(fixture(row.file));
        EXPECT_EQ(schema.inputKind, row.kind);
        const Lines lines = flattened(schema);
        EXPECT_EQ(lines, row.expected);
        // On a mismatch the actual lines are printed as indented, quoted literals that can be
        // pasted into the table above. Quotes within a line come out bare, so default="pending"
        // needs its backslashes added. Read the difference before pasting, since the table is what
        // fixes the behaviour.
        if (lines != row.expected) {
            for (const auto& line : lines) {
                std::printf("             \"%s\",\n", line.c_str());
            }
        }
    }
}

// One rule per row, with inputs small enough to work out by hand. Unlike the fixtures, these rows
// do not compare the input kind, only the declarations.
TEST(DeclarationReading, SourceCorners) {
    struct Row {
        const char* name;
        // Line breaks and indentation inside a raw literal belong to the input; between JSON
        // tokens they are plain white space.
        std::string input;
        // For samples, several records merge into one declaration. In the first of those rows a is
        // 1, 2.5 and 3, so it widens to real; b is null once, so it is nullable; c is missing from
        // the first record, so it is optional. The member c.e is counted against the two objects
        // c, not the three records, and is optional because one of them lacks it. The mixed list n
        // takes the kind of its first element, integer.
        Lines expected;
    };
    // Schemas: the OpenAPI row picks Customer because Address is referred to by another schema,
    // and Customer's reference to itself does not count. TypeScript: in enum Level, Low starts at
    // 0, High is set to 5 and Top counts on to 6, while an enum that mixes strings with numbers or
    // computes a member keeps only its name. Inherited members come before a type's own. Generic
    // arguments are not filled in, so the member at of Dated<Date> is still ref=T. A literal union
    // of 0 and 1.5 is real, and true | false is a plain boolean without enum values.
    const Row table[] = {
        // JSON Schema
        {"Draft 4 boolean exclusive bounds",
         R"({"type": "object", "properties": {"p": {"type": "number", "minimum": 0,
             "exclusiveMinimum": true, "maximum": 9, "exclusiveMaximum": false}}})",
         {"p: real optional >0 <=9"}},
        {"Draft 6 number bounds: the tighter one holds",
         R"({"type": "object", "properties": {"p": {"type": "integer", "minimum": 5,
             "exclusiveMinimum": 2, "maximum": 10, "exclusiveMaximum": 10}}})",
         {"p: integer optional >=5 <10"}},
        {"steps and unique elements",
         R"({"type": "object", "properties": {"price": {"type": "number", "multipleOf": 0.01},
             "bad": {"type": "integer", "multipleOf": 0}, "tags": {"type": "array",
             "uniqueItems": true, "items": {"type": "string"}}}})",
         {"bad: integer optional", "price: real optional multipleOf=0.01",
          "tags: array optional uniqueItems", "tags[]: text"}},
        {"type lists, null in an enum, OpenAPI nullable",
         R"({"type": "object", "required": ["a", "b", "c"], "properties": {
             "a": {"type": ["integer", "string"]},
             "b": {"enum": ["x", null]},
             "c": {"type": "string", "nullable": true},
             "d": {"type": ["null"]},
             "e": {"const": 3},
             "f": {"description": "any value"}}})",
         {"a: json not-null", "b: text nullable enum=x", "c: text nullable",
          "d: none nullable optional", "e: integer optional enum=3", "f: json optional"}},
        {"a reference that leads nowhere is named without contents",
         R"({"type": "object", "properties": {"a": {"$ref": "#/definitions/Missing"},
             "b": {"$ref": "other.json#/x"}}})",
         {"a: none ref=Missing optional", "b: none ref=x optional"}},
        {"pointer escapes and components",
         R"({"type": "object", "properties": {"a": {"$ref": "#/components/schemas/a~1b"}},
             "components": {"schemas": {"a/b": {"type": "string", "format": "uuid"}}}})",
         {"a: uuid ref=a/b format=uuid optional"}},
        {"a schema that is its own item",
         R"({"type": "object", "properties": {"tree": {"$ref": "#/$defs/Node"}},
             "$defs": {"Node": {"type": "object", "properties": {
               "children": {"type": "array", "items": {"$ref": "#/$defs/Node"}}}}}})",
         {"tree: object ref=Node optional", "tree.children: array optional",
          "tree.children[]: object ref=Node"}},
        {"a top-level $ref reads its target",
         R"({"$schema": "http://json-schema.org/draft-07/schema#", "$ref": "#/definitions/User",
             "definitions": {"User": {"type": "object", "required": ["id"],
               "properties": {"id": {"type": "integer"}}}}})",
         {"id: integer not-null"}},
        {"OpenAPI: the first schema no other schema refers to",
         R"({"openapi": "3.0.3", "info": {"title": "Shop", "version": "1"},
             "components": {"schemas": {
               "Address": {"type": "object", "properties": {"city": {"type": "string"}}},
               "Customer": {"type": "object", "properties": {
                 "address": {"$ref": "#/components/schemas/Address"},
                 "friend": {"$ref": "#/components/schemas/Customer"}}},
               "Error": {"type": "string"}}}})",
         {"address: object ref=Address optional", "address.city: text optional",
          "friend: object ref=Customer optional"}},
        // Samples
        {"records: integers widen to numbers, missing members are optional",
         R"([{"a": 1, "b": null, "n": [1, {"x": 1}]}, {"a": 2.5, "b": "x", "c": {"d": 1}},
             {"a": 3, "b": "y", "c": {"d": 2, "e": [true]}}])",
         {"a: real", "b: text nullable", "c: object optional", "c.d: integer",
          "c.e: array optional", "c.e[]: boolean", "n: array optional", "n[]: integer"}},
        {"a member repeated in one object counts once",
         R"({"o": {"x": 1, "x": 2}, "l": [{"y": 1, "y": null}, {"y": 2}]})",
         {"l: array", "l[]: object", "l[].y: integer nullable", "o: object", "o.x: integer"}},
        {"empty arrays and objects",
         R"({"a": [], "o": {}, "z": [[]]})",
         {"a: array", "o: object", "z: array", "z[]: array"}},
        // TypeScript
        {"literal unions, undefined, booleans",
         "interface A {\n  mode: 'light' | \"dark\";\n  level?: 0 | 1.5;\n"
         "  on: true;\n  maybe: string | undefined;\n  both: true | false;\n}",
         {"mode: text enum=light|dark", "level: real optional enum=0|1.5", "on: boolean enum=true",
          "maybe: text nullable", "both: boolean"}},
        {"arrays, tuples, generics and intersections",
         "type Tag = { label: string };\ninterface B {\n  a: readonly string[];\n"
         "  b: ReadonlyArray<number>;\n  c: [string, number];\n  d: Partial<Tag>;\n"
         "  e: Tag & { extra: bigint };\n  f: (string | null)[];\n  g: Array<Tag>[];\n}",
         {"label: text", "a: array", "a[]: text", "b: array", "b[]: real", "c: array", "c[]: text",
          "d: object ref=Tag", "d.label: text optional", "e: object", "e.label: text",
          "e.extra: integer", "f: array", "f[]: text nullable", "g: array", "g[]: array",
          "g[][]: object ref=Tag", "g[][].label: text"}},
        {"an object type over several lines",
         "interface C {\n  address: {\n    street: string; // the street\n"
         "    zip?: string;\n  };\n}",
         {"address: object", "address.street: text", "address.zip: text optional", "street: text",
          "zip: text optional"}},
        {"mixed unions and unknown names",
         "interface D {\n  a: string | number;\n  b: string | 'auto';\n  c: Widget;\n"
         "  d: () => void;\n  e: any;\n}",
         {"a: none", "b: text", "c: none ref=Widget", "d: none", "e: json"}},
        {"enums: string members, numbers counted on, computed members",
         "enum Color { Red = 'RED', Green = \"GREEN\" }\nconst enum Level { Low, High = 5, Top }\n"
         "enum Mixed { A = 'a', B }\nenum Computed { C = 1 << 2 }\ninterface E {\n"
         "  color: Color;\n  level: Level | null;\n  mixed: Mixed;\n  computed: Computed;\n}",
         {"color: text ref=Color enum=RED|GREEN", "level: integer ref=Level nullable enum=0|5|6",
          "mixed: none ref=Mixed", "computed: none ref=Computed"}},
        {"interfaces inherit their bases' members",
         "interface Named { name: string }\ninterface Dated<T> { at: T }\n"
         "interface User extends Named, Dated<Date> {\n  id: number;\n}\n"
         "class Admin extends User implements Named { level: 1 | 2 }\n"
         "interface Audit {\n  by: Admin;\n}",
         {"name: text", "at: none ref=T", "id: real", "level: integer enum=1|2",
          "by: object ref=Admin", "by.name: text", "by.at: none ref=T", "by.id: real",
          "by.level: integer enum=1|2"}},
        {"types referring to each other end",
         "interface P { next: Q | null }\ninterface Q { back: P }",
         {"next: object ref=Q nullable", "next.back: object ref=P",
          "next.back.next: object ref=Q nullable", "back: object ref=P",
          "back.next: object ref=Q nullable", "back.next.back: object ref=P"}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const Lines lines = flattened(ClipboardParser().parse(row.input));
        EXPECT_EQ(lines, row.expected);
        // EXPECT_EQ does not hand back its result, so the lists are compared again to decide
        // whether to print.
        if (lines != row.expected) {
            for (const auto& line : lines) {
                std::printf("             \"%s\",\n", line.c_str());
            }
        }
    }
}

// Nesting deeper than the readers describe is declared down to maxDeclarationDepth levels,
// the deepest by its kind alone.
TEST(DeclarationReading, DeepNestingStops) {
    // Counts levels along the first field of each level, which is enough here because the
    // generated sources have one chain to follow. A schema without fields has depth 0.
    auto depthOf = [](const ParsedSchema& schema) {
        int depth = 0;
        // A pointer, because the walk moves on to a different vector at each level. Those vectors
        // belong to the schema, so they outlive the walk.
        const std::vector<ParsedField>* fields = &schema.fields;
        while (!fields->empty()) {
            ++depth;
            const auto& declaration = fields->front().declaration;
            // A leaf has neither items nor fields; it falls to its empty fields vector, and that
            // ends the loop.
            fields = declaration.items.empty() ? &declaration.fields : &declaration.items;
        }
        return depth;
    };
    std::string sample;
    std::string schema = R"({"type": "object", "properties": )";
    std::string typeScript;
    // The 100 levels must stay above maxDeclarationDepth. With fewer, the sources would end before
    // the limit and the equality below would fail without testing the cut-off.
    for (int i = 0; i < 100; ++i) {
        sample += "{\"a\": ";
        schema += R"({"a": {"type": "object", "properties": )";
        // Builds a chain of types, T0 with a member of type T1 up to T99 with one of type T100,
        // which is never declared. All 100 interfaces put a field a at the top level; the first
        // belongs to T0 and has the longest chain behind it, and that is the one depthOf follows.
        typeScript +=
            "interface T" + std::to_string(i) + " { a: T" + std::to_string(i + 1) + " }\n";
    }
    // Each round opened one object, so 100 braces close the sample around the innermost 1.
    sample += "1" + std::string(100, '}');
    // The schema opened one brace before the loop and two in each round, 1 + 2 * 100 = 201. The {}
    // is the empty properties object of the innermost level and closes itself. A change to the
    // loop count has to be carried into both closing lines.
    schema += "{}" + std::string(201, '}');
    for (const auto& text : {sample, schema, typeScript}) {
        const auto read = ClipboardParser().parse(text);
        // ASSERT, because a depth says nothing about a text that was not read. The first 40
        // characters are enough to tell the three texts apart.
        ASSERT_FALSE(read.fields.empty()) << text.substr(0, 40);
        EXPECT_EQ(depthOf(read), maxDeclarationDepth) << text.substr(0, 40);
    }
}

// The fixtures are what real tools accept: the schema is a Draft 7 schema that the valid
// order passes with format checks on (python3-jsonschema), and the TypeScript compiles under
// tsc --strict. Other tests read them as peers' sources too.
TEST(DeclarationReading, FixturesAreValidSources) {
    const std::string folder = PELTO_INTAKE_FIXTURES;
    // The script sits in single quotes for the shell, so it must not contain one itself, and
    // neither may the folder path; spaces in the path are fine. Inside the script argv[1] is the
    // schema and argv[2] the order. The format checker has to be passed in, as jsonschema does not
    // enforce formats such as date-time without it.
    const std::string python = "python3 -c 'import json, sys, jsonschema\n"
                               "schema = json.load(open(sys.argv[1]))\n"
                               "jsonschema.Draft7Validator.check_schema(schema)\n"
                               "jsonschema.Draft7Validator(schema, "
                               "format_checker=jsonschema.Draft7Validator.FORMAT_CHECKER)"
                               ".validate(json.load(open(sys.argv[2])))' '" +
                               folder + "/order.schema.json' '" + folder + "/order.valid.json'";
    // A failed validation raises an exception, and Python then exits with a non-zero status. The
    // status is also non-zero when python3 or the jsonschema module is not installed, so the test
    // needs both on the machine, and tsc for the check below.
    EXPECT_EQ(std::system(python.c_str()), 0);
    // With --noEmit the compiler only checks types and writes no JavaScript next to the fixture.
    const std::string tsc = "tsc --strict --noEmit --target es2020 '" + folder + "/orders.ts'";
    EXPECT_EQ(std::system(tsc.c_str()), 0);
}
