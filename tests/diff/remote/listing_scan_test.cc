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
      // Numbers of every form, and members of other kinds.
      {Reply(R"({"name": "n", "path": "/n", "id": "i", "size": 5.0, "mtime": 1e3, "ctime": 0,)"
             R"( "birth_time": 1389744000000.0})"),
       true},
      {Reply(R"({"name": "n", "path": "/n", "size": 12345678901234567890, "mtime": 1})"), true},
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
      {R"({"result": {"items": {}}})", false},
      {R"({"result": {}})", false},
      {"{}", false},
      {"", false},
      {"<html></html>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FindListingEntries(c.text).has_value(), c.scanned);
    EXPECT_EQ(ReaderOutcome(c.text), JsonValuesOutcome(c.text));
  }
}

TEST(ListingScan, FindsEachEntryWhereItBegins) {
  const std::string text = Reply(kFolder + ",\n  " + kFile);
  const std::optional<std::vector<std::size_t>> starts = FindListingEntries(text);
  ASSERT_TRUE(starts);
  ASSERT_EQ(starts->size(), 2u);
  EXPECT_EQ(text.substr((*starts)[0], kFolder.size()), kFolder);
  EXPECT_EQ(text.substr((*starts)[1], kFile.size()), kFile);
  ScannedEntry entry;
  std::size_t at = (*starts)[1];
  ASSERT_TRUE(entry.Read(text, at));
  EXPECT_EQ(at, (*starts)[1] + kFile.size());
  EXPECT_EQ(entry.Text(EntryMember::name), L"a.txt");
  EXPECT_EQ(entry.Integer(EntryMember::size), 3);
  EXPECT_EQ(entry.Type(EntryMember::ctime), 0);
}

// Values nested far deeper than any stack of calls could follow are stepped over all the same.
TEST(ListingScan, StepsOverValuesNestedAMillionLevelsDeep) {
  const std::string deep = std::string(1000000, '[') + std::string(1000000, ']');
  const std::string text = Reply(R"({"name": "n", "path": "/n", "mtime": 1, "x": )" + deep + "}");
  EXPECT_TRUE(FindListingEntries(text).has_value());
}

}  // namespace
