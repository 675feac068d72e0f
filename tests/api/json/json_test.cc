/*
 * Checks the JSON reader from single scalars up to trees nested a million levels deep. Most tests
 * parse a text with jsonitem::Create and then either query the items or compare the whole tree as
 * rendered by Dump. Create is lenient and keeps what it could read, while ReadJsonBody gives
 * nullptr for a text that ends inside a container. The last tests cover ownership: children are
 * shared through shared_ptr, so copies keep them alive, and releasing the last owner frees the
 * tree.
 */
#include "api/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "api/json/json_reader.h"
#include "api/text.h"

namespace {

// Renders a small tree compactly, so that a case states the whole tree it expects.
std::string Dump(const std::shared_ptr<jsonitem>& item) {
  // Objects and arrays both have type 4, so the class has to tell them apart.
  if (auto* object = dynamic_cast<json_object*>(item.get())) {
    std::string out = "{";
    for (const auto& [key, value] : *object) {
      // A size above 1 means that something follows the opening brace, so the comma comes from the
      // second member on. Members appear in the order the object iterates, not in that of the
      // text.
      out += (out.size() > 1 ? "," : "") + key + ":" + Dump(value);
    }
    return out + "}";
  }
  if (dynamic_cast<json_array*>(item.get())) {
    std::string out = "[";
    for (int i = 0; i < static_cast<int>(item->size()); ++i) {
      out += (i ? "," : "") + Dump((*item)[i]);
    }
    return out + "]";
  }
  // The text goes out decoded and without escapes, so a quote inside a string looks like a closing
  // one in the expected trees.
  if (dynamic_cast<json_string*>(item.get())) return '"' + WideChartoUTF8(item->GetString()) + '"';
  if (dynamic_cast<json_number*>(item.get())) {
    char number[32];
    // %g keeps six significant digits and drops trailing zeros: -1.5e2 becomes -150. Longer
    // numbers would be rounded, so the trees here use short ones.
    std::snprintf(number, sizeof number, "%g", item->GetDouble());
    return number;
  }
  if (item->type == 3) return item->GetBool() ? "true" : "false";
  return "null";
}

// A getter of the wrong kind gives a neutral value: an empty string, 0 or false. Words must match
// exactly and fill the text, so "True" and "truex" have type 0 like null itself.
TEST(JsonScalar, KindAndNeutralValues) {
  const struct {
    const char* text;
    int type;
    const wchar_t* string;
    double number;
    int64_t integer;
    bool truth;
  } cases[] = {
      {"", 0, L"", 0, 0, false},
      {"   ", 0, L"", 0, 0, false},
      {"null", 0, L"", 0, 0, false},
      {"true", 3, L"", 0, 0, true},
      {" \t\r\ntrue \n", 3, L"", 0, 0, true},  // whitespace on both sides is trimmed
      {"false", 3, L"", 0, 0, false},
      {"True", 0, L"", 0, 0, false},
      {"nul", 0, L"", 0, 0, false},
      {"null x", 0, L"", 0, 0, false},
      {"truex", 0, L"", 0, 0, false},
      {"\"abc\"", 1, L"abc", 0, 0, false},
      {"12.75", 2, L"", 12.75, 12, false},
      {"-7", 2, L"", -7, -7, false},
  };
  for (const auto& c : cases) {
    const auto item = jsonitem::Create(c.text);
    EXPECT_EQ(item->type, c.type) << c.text;
    // A scalar counts as one item even though no index reaches anything inside it.
    EXPECT_EQ(item->size(), 1u) << c.text;
    EXPECT_EQ(item->GetString(), c.string) << c.text;
    EXPECT_EQ(item->GetDouble(), c.number) << c.text;
    EXPECT_EQ(item->GetInteger(), c.integer) << c.text;
    EXPECT_EQ(item->GetBool(), c.truth) << c.text;
    // This compares pointers: a failed lookup hands out the one shared null_json, which can be
    // queried again without a check.
    EXPECT_EQ((*item)[0], null_json) << c.text;
    EXPECT_EQ((*item)["a"], null_json) << c.text;
  }
}

// Lookups can be chained because a miss gives an item and not a null pointer. That holds for a
// missing key, an index past the end or below zero, and a key on an array or an index on an
// object.
TEST(JsonTree, LookupsByKeyAndIndexNeverFail) {
  const auto root = jsonitem::Create(R"({"a": "x", "b": 12, "c": [1, 2, 3], "d": {"e": null}})");
  ASSERT_NE(dynamic_cast<json_object*>(root.get()), nullptr);
  EXPECT_EQ(root->type, 4);
  EXPECT_EQ(root->size(), 4u);
  EXPECT_EQ((*root)["a"]->GetString(), L"x");
  EXPECT_EQ((*root)["b"]->GetInteger(), 12);
  const auto c = (*root)["c"];
  ASSERT_NE(dynamic_cast<json_array*>(c.get()), nullptr);
  EXPECT_EQ(c->size(), 3u);
  EXPECT_EQ((*c)[2]->GetInteger(), 3);
  const auto e = (*(*root)["d"])["e"];
  EXPECT_EQ(e->type, 0);
  EXPECT_NE(e, null_json);  // a null read from the text is an item of its own
  EXPECT_EQ((*root)["z"], null_json);
  EXPECT_EQ((*c)[7], null_json);
  EXPECT_EQ((*c)[-1], null_json);
  EXPECT_EQ((*c)["0"], null_json);
  EXPECT_EQ((*root)[0], null_json);
  EXPECT_EQ((*root)["a"]->GetDouble(), 0.0);  // a read of the wrong kind gives a neutral value
  EXPECT_EQ((*root)["b"]->GetString(), L"");
  EXPECT_EQ(root->GetInteger(), 0);
}

// The [] of a std::map would insert the missing key, so the size and the tree are checked after
// the lookup.
TEST(JsonTree, LookupOfAMissingKeyAddsNothing) {
  const auto root = jsonitem::Create(R"({"a": 1})");
  EXPECT_EQ((*root)["missing"], null_json);
  EXPECT_EQ(root->size(), 1u);
  EXPECT_EQ(Dump(root), "{a:1}");
}

TEST(JsonTree, RepeatedKeysKeepTheLastValueAndKeysOrderByBytes) {
  // Six members make five entries, as only "b" repeats: the escaped and the raw é are different
  // bytes and so different keys. Byte order puts A (0x41) before the backslash (0x5C), a (0x61)
  // and é (0xC3).
  const auto root = jsonitem::Create(R"({"b": 1, "a": 2, "b": 3, "A": 4, "\u00e9": 5, "é": 6})");
  EXPECT_EQ(root->size(), 5u);
  EXPECT_EQ((*root)["b"]->GetInteger(), 3);
  EXPECT_EQ((*root)["a"]->GetInteger(), 2);
  EXPECT_EQ((*root)["A"]->GetInteger(), 4);
  EXPECT_EQ((*root)["\\u00e9"]->GetInteger(), 5);  // keys are raw bytes, escapes untouched
  EXPECT_EQ(Dump(root), "{A:4,\\u00e9:5,a:2,b:3,é:6}");
}

TEST(JsonTree, ManyMembersKeepKeyOrderAndTheLastOfARepeatedKey) {
  std::string text = "{";
  std::string expected;
  // The keys arrive in descending order, k139 to k100, so the tree must sort them. Starting at 100
  // keeps them three digits long, which makes byte order equal to numeric order.
  for (int i = 39; i >= 0; --i) text += "\"k" + std::to_string(100 + i) + "\": 1, ";
  for (int i = 0; i < 40; ++i) expected += (i ? ",k" : "{k") + std::to_string(100 + i) + ":1";
  // Both repeats come last and name keys with the value 1, so the expected text is patched in
  // place for k100 and k105 alone.
  text += R"("k105": 2, "k100": 3})";
  expected.replace(expected.find("k100:1"), 6, "k100:3");
  expected.replace(expected.find("k105:1"), 6, "k105:2");
  EXPECT_EQ(Dump(jsonitem::Create(text)), expected + "}");
}

// Long arrays are made in batches while they are read: every element of every kind stays in its
// place, also in an array inside another, and a long array cut short is still no reply.
TEST(JsonTree, LongArraysKeepEveryElementInItsPlace) {
  const char* kinds[] = {"7", R"("s")", "true", "null", R"({"k": [1]})", "[[]]", "-2.5"};
  std::string text = "[", expected = "[";
  // The seven kinds take turns, so an element that was lost or moved would shift the pattern and
  // change the dump.
  for (int i = 0; i < 20000; ++i) {
    text += std::string(i ? ", " : "") + kinds[i % 7];
    // Dump leaves out the quotes around keys and the blanks, so the object needs an expected form
    // of its own.
    const std::string dumped =
        i % 7 == 4 ? "{k:[1]}" : i % 7 == 1 ? "\"s\"" : i % 7 == 5 ? "[[]]" : kinds[i % 7];
    expected += std::string(i ? "," : "") + dumped;
  }
  EXPECT_EQ(Dump(jsonitem::Create(text + "]")), expected + "]");
  // The long array is now the first element of another, and the 1 after it shows that the outer
  // array resumes at the right place.
  EXPECT_EQ(Dump(jsonitem::Create("[" + text + "], 1]")), "[" + expected + "],1]");
  // `text` never got its closing bracket, since the calls above appended it to temporaries.
  EXPECT_EQ(ReadJsonBody({text.begin(), text.end()}), nullptr);
}

// Commas and brackets inside a string, and an escaped quote, must not end the value: "a,b}c]"
// stays one string.
TEST(JsonTree, WellFormedTextsInAnySpacing) {
  const struct {
    const char* text;
    const char* tree;
  } cases[] = {
      {R"({"a":1})", "{a:1}"},
      {" {\n\t\"a\" :\r\n 1 } ", "{a:1}"},
      {"[]", "[]"},
      {"[ ]", "[]"},
      {"{}", "{}"},
      {"{ }", "{}"},
      {"[1, 2]", "[1,2]"},
      {"[true]", "[true]"},
      {"[true , false ,null ]", "[true,false,null]"},
      {R"({"a": true , "b": false})", "{a:true,b:false}"},
      {R"([{"x": [[], {}]}, "s", -1.5e2])", R"([{x:[[],{}]},"s",-150])"},
      {R"({"k": "a,b}c]"})", R"({k:"a,b}c]"})"},
      {R"({"k": "q\"}"})", R"({k:"q"}"})"},
      {R"(["\\", 1])", R"(["\",1])"},
      {"[1,2,3,4,5,6,7,8,9,10,11]", "[1,2,3,4,5,6,7,8,9,10,11]"},
      {R"(["a","b","c","d","e","f","g","h","i",true,null])",
       R"(["a","b","c","d","e","f","g","h","i",true,null])"},
  };
  for (const auto& c : cases) EXPECT_EQ(Dump(jsonitem::Create(c.text)), c.tree) << c.text;
}

// The reader keeps what it read before the first character it does not expect. A container
// ends at that character, and the container around it goes on after it.
TEST(JsonTree, MalformedTextKeepsWhatWasReadBefore) {
  // In [{"a" x}, 3] the object stops at x because a colon was due. The array goes on at the
  // closing brace, which it does not expect either, so it ends there and 3 is not read. A comma at
  // the very end adds nothing, but a comma and a blank add a null.
  const struct {
    const char* text;
    const char* tree;
  } cases[] = {
      {R"({"a":1,"b":2)", "{a:1,b:2}"},
      {R"({"a":1,"b")", "{a:1}"},
      {R"({"a":1,"b)", "{a:1}"},
      {R"({"a":)", "{a:null}"},
      {R"({"a":,"b":1})", "{a:null,b:1}"},
      {R"({"a":1 "b":2})", "{a:1}"},  // a scalar runs to the next separator
      {R"({"a":"x" [1], "b":2})", R"({a:"x"})"},
      {R"({"a":1, b:2})", "{a:1}"},
      {R"({"a\"b": 1})", "{}"},  // a key ends at the next quote
      {R"({"a":1}garbage)", "{a:1}"},
      {"[1,2,", "[1,2]"},
      {"[1,2, ", "[1,2,null]"},
      {"[1,]", "[1]"},
      {"[1,,2]", "[1,null,2]"},
      {"[1 2]", "[1]"},
      {"[", "[]"},
      {R"([{"a" x}, 3])", "[{}]"},
      {R"([[1, "a" x], 3])", R"([[1,"a"]])"},
      {R"({"a":[1,2}, "b":3})", R"({a:[1,2,"b"]})"},
      {R"({"a":{"b":1]}, "c":2})", "{a:{b:1},c:2}"},
      {R"(["abc)", R"(["abc"])"},
      {R"({"a":"abc)", R"({a:"abc"})"},
      {"x[1]", "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(Dump(jsonitem::Create(c.text)), c.tree) << c.text;
}

// A reply body that ends inside an object or array was cut short on its way: it is no reply,
// whatever its first part holds. One whose containers all close is read as jsonitem::Create
// reads it, leniently.
TEST(JsonTree, AReplyBodyCutShortIsNoReply) {
  const struct {
    std::string text;
    const char* tree;  // nullptr: no reply
  } cases[] = {
      {R"({"result": {"items": [{"name": "a"}, {"na)", nullptr},
      {R"({"result": {"items": [{"name": "a"}])", nullptr},
      {R"({"result": {"items": []})", nullptr},
      {R"({"a":"abc)", nullptr},
      {"[", nullptr},
      {R"({"result": {"items": []}})", "{result:{items:[]}}"},
      {R"({"a":1 "b":2})", "{a:1}"},
      {R"({"a":1}garbage)", "{a:1}"},
      {"", "null"},
  };
  for (const auto& c : cases) {
    // The braces build the byte container the function takes from the text's characters.
    const std::shared_ptr<jsonitem> reply = ReadJsonBody({c.text.begin(), c.text.end()});
    // Two different nothings: an empty body is complete and gives an item of type 0, while a text
    // cut short gives no item at all.
    if (c.tree) {
      EXPECT_EQ(Dump(reply), c.tree) << c.text;
    } else {
      EXPECT_EQ(reply, nullptr) << c.text;
    }
  }
}

TEST(JsonString, EscapesAndUtf8Decode) {
  const struct {
    const char* text;
    std::wstring value;
  } cases[] = {
      {R"("caf\u00e9")", L"caf\u00e9"},
      {"\"caf\xC3\xA9\"", L"caf\u00e9"},
      {"\"\xC3\xA9\\/x\"", L"\u00e9/x"},  // raw UTF-8 and an escape together
      {R"("a\/b")", L"a/b"},
      {R"("\"\\\b\f\n\r\t")", L"\"\\\b\f\n\r\t"},
      {R"("\u00C9\u00e9")", L"\u00c9\u00e9"},
      {R"("\ud83d\ude00")", L"\U0001F600"},  // a surrogate pair is one code point
      {R"("x\uD83D\uDE00y")", L"x\U0001F600y"},
      {R"("\ud83d\ud83d\ude00")", std::wstring{wchar_t(0xD83D), L'\U0001F600'}},
      {R"("\ud83dx")", std::wstring{wchar_t(0xD83D), L'x'}},  // a lone surrogate is kept
      {R"("\ude00\ud83d")", std::wstring{wchar_t(0xDE00), wchar_t(0xD83D)}},
      {"\"a\xFF"
       "b\"",
       L"a\uFFFDb"},        // ill-formed UTF-8
      {R"("bad\q")", L""},  // an unknown escape spoils the whole string
      {R"("\u12g4")", L""},
      {R"("\u12")", L""},   // the closing quote cuts the escape short
      {R"("abc)", L"abc"},  // the end of the text ends the string
      {R"("\u12)", L"\u0012"},
      {R"("abc\)", L""},
      {R"("abc" tail)", L"abc"},
  };
  for (const auto& c : cases) {
    const auto item = jsonitem::Create(c.text);
    // A string with a bad escape is still of the string type; only its value is empty.
    EXPECT_EQ(item->type, 1) << c.text;
    EXPECT_EQ(item->GetString(), c.value) << c.text;
    // The same string as the value of a member reads the same.
    EXPECT_EQ((*jsonitem::Create(std::string("{\"k\": ") + c.text))["k"]->GetString(), c.value)
        << c.text;
  }
}

TEST(JsonString, LoneSurrogateBecomesReplacementCharacterInUtf8) {
  const auto item = jsonitem::Create(R"("a\ud800b")");
  // UTF-8 has no encoding for a lone surrogate, so U+FFFD, the bytes EF BF BD, takes its place.
  // The literal is split because the hex escape would otherwise take the b as another digit.
  EXPECT_EQ(WideChartoUTF8(item->GetString()),
            "a\xEF\xBF\xBD"
            "b");
}

// The two getters read the same text differently. GetDouble takes fraction and exponent, while
// GetInteger takes the leading whole digits only, so 1e3 gives 1000 and 1. Reading the digits
// directly keeps 9007199254740993 exact where the double rounds to 9007199254740992. Integers out
// of range stop at the int64_t limits, and doubles go to infinity or zero.
TEST(JsonNumber, ReadsTheLongestNumberAtTheStart) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  const struct {
    const char* text;
    double number;
    int64_t integer;
  } cases[] = {
      {"12.75", 12.75, 12},
      {"1.9", 1.9, 1},
      {"1e3", 1000, 1},
      {"1E+3", 1000, 1},
      {"2.5e-3", 0.0025, 2},
      {"-0.5", -0.5, 0},
      {"0", 0, 0},
      {"-0", -0.0, 0},
      {"007", 7, 7},
      {"999999999999999", 999999999999999.0, 999999999999999},
      {"-999999999999999", -999999999999999.0, -999999999999999},
      {"1000000000000001", 1000000000000001.0, 1000000000000001},
      {"12abc", 12, 12},
      {"1e", 1, 1},
      {"1.", 1, 1},
      {"-", 0, 0},
      {"-x", 0, 0},
      {"-.5", -0.5, 0},
      {"1389744000000", 1389744000000.0, 1389744000000},
      {"9007199254740993", 9007199254740992.0, 9007199254740993},
      {"9223372036854775807", 9223372036854775807.0, kMax},
      {"9223372036854775808", 9223372036854775808.0, kMax},
      {"-9223372036854775808", -9223372036854775808.0, kMin},
      {"99999999999999999999", 1e20, kMax},
      {"-99999999999999999999", -1e20, kMin},
      {"1e400", kInfinity, 1},
      {"-1e400", -kInfinity, -1},
      {"0.1e310", kInfinity, 0},
      {"1e-310", 1e-310, 1},  // subnormal
      {"1e99999999999999999999999", kInfinity, 1},
      {"1e-400", 0, 1},
      {"-1e-400", -0.0, -1},
      {"1e-99999999999999999999999", 0, 1},
  };
  for (const auto& c : cases) {
    const auto item = jsonitem::Create(c.text);
    EXPECT_EQ(item->type, 2) << c.text;
    EXPECT_EQ(item->GetDouble(), c.number) << c.text;
    // -0.0 equals 0.0 in a comparison, so the sign needs a check of its own: "-0" must keep it,
    // while a bare "-" gives a positive zero.
    EXPECT_EQ(std::signbit(item->GetDouble()), std::signbit(c.number)) << c.text;
    EXPECT_EQ(item->GetInteger(), c.integer) << c.text;
    EXPECT_EQ(item->GetString(), L"") << c.text;
  }
}

TEST(JsonTree, CopiesShareChildrenAndOutliveTheTree) {
  auto root = jsonitem::Create(R"({"name": "a", "list": [1, {"x": 2}]})");
  // The cast to a reference throws std::bad_cast if the root is not an object, so the copy cannot
  // be made from a wrong kind. Copying duplicates the pointers, not the items behind them.
  const json_object copy = dynamic_cast<json_object&>(*root);
  json_object assigned;
  assigned = copy;
  const json_array elements = dynamic_cast<json_array&>(*(*root)["list"]);
  EXPECT_EQ(copy["name"], (*root)["name"]);
  EXPECT_EQ(assigned["list"], (*root)["list"]);
  EXPECT_EQ(elements[1], (*(*root)["list"])[1]);
  // A weak pointer watches the list without owning it, so after the reset only the copies can
  // account for its being alive.
  const std::weak_ptr<jsonitem> watched = (*root)["list"];
  const std::shared_ptr<jsonitem> name = (*root)["name"];
  // Drops the root item alone: the children still have owners in `copy`, `assigned`, `elements`
  // and `name`.
  root.reset();
  EXPECT_FALSE(watched.expired());
  EXPECT_EQ(name->GetString(), L"a");
  EXPECT_EQ(copy["name"]->GetString(), L"a");
  EXPECT_EQ((*elements[1])["x"]->GetInteger(), 2);
  EXPECT_EQ(Dump(assigned["list"]), "[1,{x:2}]");
}

TEST(JsonTree, ReleasingTheRootReleasesEveryItem) {
  auto root = jsonitem::Create(R"({"a": [[{"b": "leaf"}]], "c": 1})");
  // The temporaries of the chained lookups die with the statement, so the weak pointers leave the
  // tree as the only owner. A reference cycle or a forgotten owner would keep them from expiring.
  const std::weak_ptr<jsonitem> leaf = (*(*(*(*root)["a"])[0])[0])["b"];
  const std::weak_ptr<jsonitem> inner = (*(*root)["a"])[0];
  root.reset();
  EXPECT_TRUE(leaf.expired());
  EXPECT_TRUE(inner.expired());
}

// A text nested a million levels deep is read and released without recursion.
TEST(JsonTree, DeepNestingNeitherOverflowsWhenReadNorWhenReleased) {
  // Deep enough that one stack frame per level, in the reader or in nested destructors, would be
  // expected to exhaust a usual stack.
  constexpr int kDepth = 1000000;
  const struct {
    std::string text;
    bool object;
  } cases[] = {
      {std::string(kDepth, '['), false},
      {std::string(kDepth, '[') + "7" + std::string(kDepth, ']'), false},
      {[] {
         // Builds {"a":{"a":...7 without closing braces, which Create accepts, so the object case
         // runs on a text that is cut short.
         std::string text;
         for (int i = 0; i < kDepth; ++i) text += R"({"a":)";
         return text + "7";
       }(),
       true},
  };
  for (const auto& c : cases) {
    auto root = jsonitem::Create(c.text);
    std::shared_ptr<jsonitem> item = root;
    int depth = 0;
    // Walks down one child at a time. The 7 ends the walk as it is not of type 4, and an innermost
    // empty array ends it by its size of 0. `root` keeps the tree alive while `item` moves on.
    while (item->type == 4 && item->size() == 1) {
      item = c.object ? (*item)["a"] : (*item)[0];
      ++depth;
    }
    // Brackets alone leave the innermost array empty, so there is one step fewer than levels. With
    // a 7 inside, the step onto it makes the count equal to kDepth.
    EXPECT_EQ(depth, c.text.back() == '[' ? kDepth - 1 : kDepth);
    // Letting go of the inner item first leaves `root` as the last owner, so the next line
    // releases the whole chain in one go.
    item.reset();
    root.reset();
  }
}

}  // namespace
