#include "diff/remote/listing_scan.h"

#include <gtest/gtest.h>

#include "tests/diff/remote/listing_outcome.h"

namespace {

std::string Reply(const std::string& items) { return R"({"result": {"items": [)" + items + "]}}"; }

const std::string kFolder = R"({"name": "docs", "path": "/ZA==", "size": 0, "mtime": 5})";
const std::string kFile =
    R"({"name": "a.txt", "path": "/ZA==/YQ==", "id": "YQ==", "size": 3, "mtime": 1389744000000})";

// Every text is read by the listing reader and by the library's JSON values alike; the scanner
// reads those that both read the same way and declines the others, which the JSON values read.
TEST(ListingScan, ReadsWhatTheJsonValuesReadAndDeclinesTheRest) {
  const struct {
    std::string text;
    bool scanned;
  } cases[] = {
      {Reply(kFile + "," + kFolder), true},  // a file before its folder
      {Reply(""), true},
      {" \r\n\t" + Reply(kFolder) + " \n", true},
      {R"({"status": {"a": [1, {"b": null}], "c": [[]]}, "result": {"more": [true, false],)"
       R"( "items": [{"name": "n", "path": "/bg==", "mtime": 1, "tags": [{"x": "}"}]}]}})",
       true},
      // Escapes, surrogates (paired and lone) and bytes that are not UTF-8.
      {Reply(R"({"name": "\"q\\u\" \u00e9\ud83d\ude00\udce9", "path": "/\u0041\/B", "mtime": 1})"),
       true},
      {Reply("{\"name\": \"caf\xE9 \xC3\xA9\", \"path\": \"/p\xFF\", \"id\": \"i\xED\xA0\x80\","
             " \"size\": 1, \"mtime\": 1}"),
       true},
      {Reply(R"({"name": "bad \q escape", "path": "/x", "mtime": 1})"), true},
      // Escapes on either side of an eight-byte step, in strings read eight bytes at a time.
      {Reply(R"({"name": "abcdefg\"hijklmnop\\", "path": "/abcdefgh\\", "mtime": 1})"), true},
      // Numbers of every form, and members of other kinds.
      {Reply(R"({"name": "n", "path": "/n", "id": "i", "size": 5.0, "mtime": 1e3, "ctime": 0,)"
             R"( "birth_time": 1389744000000.0})"),
       true},
      {Reply(R"({"name": "n", "path": "/n", "size": 12345678901234567890, "mtime": 1})"), true},
      {Reply(R"({"name": "n", "path": "/n", "size": 999999999999999, "mtime": 1000000000000001})"),
       true},
      {Reply(R"({"name": "n", "path": "/n", "size": -0, "mtime": 1})"), true},
      {Reply(R"({"name": "n", "path": "/n", "size": 0.5, "mtime": 1})"), true},
      {Reply(R"({"name": "n", "path": "/n", "mtime": 1E-2})"), true},
      {Reply(R"({"name": "n", "path": "/n", "size": null, "ctime": null, "mtime": 1})"), true},
      {Reply(R"({"name": "n", "path": "/n", "size": true, "mtime": 1})"), true},
      {Reply(R"({"name": "n", "path": "/n", "size": [1], "mtime": 1})"), true},
      {Reply(R"({"name": "n", "path": "/n", "size": "1", "mtime": 1})"), true},
      {Reply(R"({"name": 7, "path": "/n", "mtime": 1})"), true},
      {Reply(R"({"name": "", "path": "/n", "mtime": 1})"), true},
      {Reply(R"({"name": "n", "path": "/n"})"), true},
      {Reply(R"({"name": "n", "path": "/n", "mount_point": "%%%HOME%%%/Kumulo/x", "mtime": 1})"),
       true},
      // Declined: read by the JSON values alone.
      {Reply(R"({"name": "n", "name": "m", "path": "/n", "mtime": 1})"), false},
      {Reply(R"({"name": "n", "path": "/n", "mtime": 1, "mtime": 2})"), false},
      {R"({"result": {"items": []}, "result": {"items": []}})", false},
      {R"({"result": {"items": [], "items": [{"name": "n", "mtime": 1}]}})", false},
      {Reply(R"({"na\me": "n", "path": "/n", "mtime": 1})"), false},
      {Reply(R"({"name": "n", "path": "/n", "size": 007, "mtime": 1})"), false},
      {Reply(R"({"name": "n", "path": "/n", "size": 1., "mtime": 1})"), false},
      {Reply(R"({"name": "n", "path": "/n", "size": +1, "mtime": 1})"), false},
      {Reply(R"({"name": "n", "path": "/n", "size": tru, "mtime": 1})"), false},
      {Reply(R"({"name": "n" "path": "/n", "mtime": 1})"), false},
      {Reply(R"({"name": "n", "path": "/n", "mtime": 1,})"), false},
      {Reply(kFolder + ","), false},
      {Reply(kFolder + ", 1"), false},
      {Reply(kFolder) + " trailing", false},
      {"\xEF\xBB\xBF" + Reply(kFolder), false},
      {Reply(kFolder).substr(0, 40), false},  // cut short
      // An unusable entry says nothing while the text may yet prove to be cut short.
      {Reply(R"({"name": "", "path": "/n", "mtime": 1}, )" + kFolder).substr(0, 70), false},
      {R"({"result": {"items": {}}})", false},
      {R"({"result": {}})", false},
      {"{}", false},
      {"", false},
      {"<html></html>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ScanListingEntries(c.text, [](const ScannedEntry&) {}), c.scanned);
    EXPECT_EQ(ReaderOutcome(c.text), JsonValuesOutcome(c.text));
  }
}

TEST(ListingScan, HandsOnEachEntryAsItIsRead) {
  std::vector<std::wstring> names;
  const auto each = [&](const ScannedEntry& entry) {
    names.push_back(entry.Text(EntryMember::name) + L" " +
                    std::to_wstring(entry.Integer(EntryMember::size)) + L" " +
                    std::to_wstring(entry.Type(EntryMember::ctime)));
  };
  EXPECT_TRUE(ScanListingEntries(Reply(kFolder + ",\n  " + kFile), each));
  EXPECT_EQ(names, (std::vector<std::wstring>{L"docs 0 0", L"a.txt 3 0"}));
  // A text found declined only after its entries: they were handed on all the same.
  names.clear();
  EXPECT_FALSE(ScanListingEntries(Reply(kFolder + "," + kFile) + " trailing", each));
  EXPECT_EQ(names.size(), 2u);
}

TEST(ListingScan, ReadsOneEntryWhereItBeginsAndEnds) {
  const std::string text = Reply(kFolder + ",\n  " + kFile);
  std::size_t at = text.find(kFile);
  ScannedEntry entry;
  ASSERT_TRUE(entry.Read(text, at));
  EXPECT_EQ(at, text.find(kFile) + kFile.size());
  EXPECT_EQ(entry.Utf8(EntryMember::path), "/ZA==/YQ==");
}

// Values nested far deeper than any stack of calls could follow are stepped over all the same.
TEST(ListingScan, StepsOverValuesNestedAMillionLevelsDeep) {
  const std::string deep = std::string(1000000, '[') + std::string(1000000, ']');
  const std::string text = Reply(R"({"name": "n", "path": "/n", "mtime": 1, "x": )" + deep + "}");
  EXPECT_TRUE(ScanListingEntries(text, [](const ScannedEntry&) {}));
}

}  // namespace
