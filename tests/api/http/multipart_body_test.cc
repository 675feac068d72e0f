/*
 * Checks the pieces of a multipart/form-data upload as plain strings: the random boundary, the
 * text before and after the file's bytes, and the file name that goes into the part header. No
 * file is opened and no connection is made.
 */
#include "api/http/multipart_body.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

TEST(MakeBoundary, ThirtyTwoHyphensThenThirtyTwoLettersOrDigitsFreshEachTime) {
  const std::regex shape("-{32}[0-9A-Za-z]{32}");
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string boundary = MakeBoundary();
    EXPECT_TRUE(std::regex_match(boundary, shape)) << boundary;
    seen.insert(boundary);
  }
  // A boundary drawn twice would collapse in the set and leave fewer than 50 entries.
  EXPECT_EQ(seen.size(), 50u);
}

TEST(MultipartBody, HeadAndTailAroundTheFile) {
  const std::string boundary(64, 'b');
  EXPECT_EQ(MultipartHead(boundary, "a b.txt"),
            "--" + boundary +
                "\r\n"
                "Content-Disposition: form-data; name=\"file\"; filename=\"a b.txt\"\r\n"
                "Content-Type: application/octet-stream\r\n"
                "\r\n");
  EXPECT_EQ(MultipartTail(boundary), "\r\n--" + boundary + "--\r\n");
}

TEST(UploadFileName, TextAfterTheLastSeparatorAsUtf8) {
  const std::pair<std::wstring, std::string> cases[] = {
      {L"C:\\dir\\a b.txt", "a b.txt"},
      {L"/tmp/dir/a b.txt", "a b.txt"},
      {L"dir\\sub/x.bin", "x.bin"},
      {L"plain.txt", "plain.txt"},
      {L"/tmp/\u00e9t\u00e9.txt", "\xC3\xA9t\xC3\xA9.txt"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(UploadFileName(path), name) << name;
  // Here the separators change from backslash to slash and the rest of the path stays.
  EXPECT_EQ(LocalFilePath(L"\\tmp\\dir\\f.txt"), "/tmp/dir/f.txt");
}

}  // namespace
