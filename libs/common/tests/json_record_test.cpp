/*
 * Checks that one list of field bindings reads a record the same way from raw text, walked by a
 * Parser, and from a value already built by parse, and that both paths fail with the same
 * description. Each binder writes into a member of the object the field list was built from, so
 * that same object is what gets inspected afterwards. Unit variants and tagged variants are read
 * through both forms as well. Tagged variants pick their fields from the variant index once the
 * tag has been read.
 */
#include "common/json_record.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tessary::json {
namespace {

struct Item {
  std::string name;
  std::uint8_t size = 0;
};

struct Sample {
  bool flag = false;
  std::optional<std::string> note;
  std::int64_t at = 0;
  std::vector<Item> items;
};

constexpr std::array<std::string_view, 2> kColours = {"red", "blue"};

// The member order matters: the table reads an item from the array ["b",255], where position alone
// says which field is which. 255 is the largest u8, and 256 is refused.
std::vector<Field> item_fields(Item& out) {
  return {{"name", string_into(out.name)}, {"size", unsigned_into(out.size, "u8")}};
}

std::vector<Field> sample_fields(Sample& out) {
  // Only "note" carries the trailing true. It is also the only field the table leaves out of an
  // object without an error, while leaving out "at" fails. Array form still needs all four
  // elements.
  return {
      {"flag", bool_into(out.flag)},
      {"note", optional_string_into(out.note), true},
      {"at", signed_into(out.at, "i64")},
      {"items", record_list_into(out.items, "struct Item", item_fields, UnknownKeys::Refuse)},
  };
}

struct Read {
  ReadResult<void> status;
  Sample sample;
};

// read_document drives the Parser over the whole text, and the callback reads one record from it.
// Errors found this way carry a line, which the test requires to be nonzero.
Read from_text(std::string_view text) {
  Read read;
  const std::vector<Field> fields = sample_fields(read.sample);
  read.status =
      read_document(text, [&](Parser& p) { return read_record(p, "struct Sample", fields); });
  return read;
}

// parse(text) is dereferenced without a check, so every case in the table must be well-formed JSON
// even when reading the record fails.
Read from_value(std::string_view text) {
  Read read;
  const std::vector<Field> fields = sample_fields(read.sample);
  read.status = read_record(*parse(text), "struct Sample", fields);
  return read;
}

// The same fields read from text and from a parsed value give the same
// record, or fail with the same description (placed in the text only).
TEST(JsonRecord, TextAndParsedValueReadAlike) {
  struct Case {
    const char* json;
    const char* error;  // nullptr: read
  };
  // The third case has an extra top-level key "other" and still reads, while the sixth fails on an
  // extra key inside an item. Only the item list is bound with UnknownKeys::Refuse.
  const Case cases[] = {
      {R"({"flag":true,"at":-5,"items":[{"name":"a","size":7},["b",255]]})", nullptr},
      {R"([false,"n",9,[]])", nullptr},
      {R"({"items":[],"at":0,"flag":true,"note":null,"other":[1]})", nullptr},
      {R"({"flag":true,"items":[]})", "missing field `at`"},
      {R"({"flag":true,"at":1,"items":[{"name":"a","size":256}]})",
       "invalid value: integer `256`, expected u8"},
      {R"({"flag":true,"at":1,"items":[{"name":"a","size":1,"x":0}]})",
       "unknown field `x`, expected `name` or `size`"},
      {R"({"flag":true,"at":1.5,"items":[]})", "invalid type: floating point `1.5`, expected i64"},
      {R"([true,null,1])", "invalid length 3, expected struct Sample with 4 elements"},
      {R"({"flag":1,"at":1,"items":[]})", "invalid type: integer `1`, expected a boolean"},
  };
  for (const Case& c : cases) {
    const Read text = from_text(c.json);
    const Read value = from_value(c.json);
    ASSERT_EQ(text.status.ok(), c.error == nullptr) << c.json;
    ASSERT_EQ(value.status.ok(), c.error == nullptr) << c.json;
    if (c.error == nullptr) {
      EXPECT_EQ(text.sample.flag, value.sample.flag) << c.json;
      EXPECT_EQ(text.sample.note, value.sample.note) << c.json;
      EXPECT_EQ(text.sample.at, value.sample.at) << c.json;
      ASSERT_EQ(text.sample.items.size(), value.sample.items.size()) << c.json;
      for (std::size_t i = 0; i < text.sample.items.size(); ++i) {
        EXPECT_EQ(text.sample.items[i].name, value.sample.items[i].name) << c.json;
        EXPECT_EQ(text.sample.items[i].size, value.sample.items[i].size) << c.json;
      }
      continue;
    }
    // The text error is compared by description alone. The value error is compared by its whole
    // to_string, so that string must hold nothing beyond the description.
    EXPECT_EQ(text.status.error().description, c.error) << c.json;
    EXPECT_NE(text.status.error().line, 0U) << c.json;
    EXPECT_EQ(value.status.error().to_string(), c.error) << c.json;
  }
}

TEST(JsonRecord, UnitVariantsReadAsTextOrObjectHoldingNull) {
  // The string "blue" and an object whose single key is "blue" with a null value both yield index
  // 1, the position of "blue" in kColours.
  for (const char* json : {R"("blue")", R"({"blue":null})"}) {
    Parser p(json);
    auto from_text = read_unit_variant(p, kColours);
    auto from_value = read_unit_variant(*parse(json), kColours);
    ASSERT_TRUE(from_text.ok() && from_value.ok()) << json;
    EXPECT_EQ(*from_text, 1U);
    EXPECT_EQ(*from_value, 1U);
  }
  // The error lists every allowed name in table order.
  EXPECT_EQ(read_unit_variant(*parse(R"("green")"), kColours).error().description,
            "unknown variant `green`, expected `red` or `blue`");
}

// A shape tagged by "kind": a dot (no fields), a circle with its radius "r",
// a square box with "r" and its height "h".
struct Shape {
  std::size_t kind = 0;
  std::uint8_t first = 0;
  std::uint8_t second = 0;
};

constexpr std::array<std::string_view, 3> kShapeKinds = {"dot", "circle", "square_box"};
// tag names the key that holds the variant name, and the order of kShapeKinds gives the index
// passed to the field callback.
constexpr TaggedEnum kShape{.name = "Shape", .tag = "kind", .variants = kShapeKinds};

ReadResult<Shape> read_shape(std::string_view json) {
  Shape shape;
  // The tag is read first, and then the lambda supplies that variant's fields. Index 0 (dot) gets
  // none, 1 (circle) gets r, and 2 (square_box) gets r then h. For example, ["square_box",1,2]
  // sets first=1 and second=2. The lambda captures shape by reference, so the fields fill the
  // Shape that is returned.
  TRY_ASSIGN(shape.kind, read_tagged_variant(*parse(json), kShape, [&shape](std::size_t kind) {
               std::vector<Field> fields;
               if (kind >= 1) fields.push_back({"r", unsigned_into(shape.first, "u8")});
               if (kind == 2) fields.push_back({"h", unsigned_into(shape.second, "u8")});
               return fields;
             }));
  return shape;
}

TEST(JsonRecord, TaggedVariantsReadFromObjectsAndArrays) {
  struct Case {
    const char* json;
    std::size_t kind;
    std::uint8_t first, second;
  };
  // Keys may come in any order. A dot ignores r and h, even an h holding a string, and square_box
  // ignores the unknown "x". In array form the tag comes first and the fields follow by position.
  const Case cases[] = {
      {R"({"kind":"dot"})", 0, 0, 0},
      {R"({"r":1,"kind":"dot","h":"ignored"})", 0, 0, 0},
      {R"({"h":4,"x":[],"r":3,"kind":"square_box"})", 2, 3, 4},
      {R"(["circle",9])", 1, 9, 0},
      {R"(["square_box",1,2])", 2, 1, 2},
      {R"(["dot"])", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const ReadResult<Shape> shape = read_shape(c.json);
    ASSERT_TRUE(shape.ok()) << c.json << ": " << shape.error().to_string();
    EXPECT_EQ(shape->kind, c.kind) << c.json;
    EXPECT_EQ(shape->first, c.first) << c.json;
    EXPECT_EQ(shape->second, c.second) << c.json;
  }
}

TEST(JsonRecord, TaggedVariantErrorsNameTheEnumerationAndVariant) {
  struct Case {
    const char* json;
    const char* error;
  };
  // Tags are matched by exact case, so "Dot" is unknown. Messages still name variants as
  // Shape::Dot or Shape::SquareBox. In array form the length counts only the elements after the
  // tag, so ["dot",1] reports length 1.
  const Case cases[] = {
      {R"("dot")", "invalid type: string \"dot\", expected internally tagged enum Shape"},
      {R"({"r":1})", "missing field `kind`"},
      {R"({"kind":"dot","kind":"dot"})", "duplicate field `kind`"},
      {R"({"kind":1})", "invalid type: integer `1`, expected variant identifier"},
      {R"({"kind":"Dot"})", "unknown variant `Dot`, expected one of `dot`, `circle`, `square_box`"},
      {R"({"kind":"square_box","r":1})", "missing field `h`"},
      {R"({"kind":"circle","r":1,"r":2})", "duplicate field `r`"},
      {R"({"kind":"circle","r":256})", "invalid value: integer `256`, expected u8"},
      {R"([])", "invalid length 0, expected enum Shape"},
      {R"([1])", "invalid type: integer `1`, expected variant identifier"},
      {R"(["dot",1])", "invalid length 1, expected unit variant Shape::Dot"},
      {R"(["circle"])", "invalid length 0, expected struct variant Shape::Circle with 1 element"},
      {R"(["square_box",1,2,3])",
       "invalid length 3, expected struct variant Shape::SquareBox with 2 elements"},
  };
  for (const Case& c : cases) {
    const ReadResult<Shape> shape = read_shape(c.json);
    ASSERT_FALSE(shape.ok()) << c.json;
    EXPECT_EQ(shape.error().to_string(), c.error) << c.json;
  }
}

}  // namespace
}  // namespace tessary::json
