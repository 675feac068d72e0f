/*
 * Builds the usage, help and version texts and writes them to the console's standard output. The
 * usage is put together from literals: a version line, then one mode's own switches, then blocks
 * that several modes share, so that a shared switch is worded once. The pieces carry their own
 * line ends and blank lines, which makes the order of the writes part of the layout. The help page
 * is separate text, so a changed switch has to be changed there too.
 */
#include "diff/cli/usage.h"

#include <cstdio>
#include <string>

#include "diff/cli/help_text.h"
#include "diff/report/console.h"
#include "platform/version.h"

namespace {

// The examples follow process_sizestr: "-200" has an empty lower side, which reads as 0 and means
// no bound, and 10M is 10 * 2^20 = 10,485,760.
constexpr const char* kSizeBlock =
    "\t/size (minsize)-(maxsize)  : size filter\n"
    "\t\t ex. -200 : less than or equal to 200byte\n"
    "\t\t     10M- : greater than or equal to 10,485,760byte\n"
    "\t\t     10-100 : bitween 10byte and 100byte\n";

// A range is split at its first dash, so a dash inside a date would cut it short. The 17 digits of
// 19800101120000000 need no separators because GetDateValue takes fields of fixed width: 1980, 01,
// 01, 12, 00, 00, 000.
constexpr const char* kDateBlock =
    "\t/date (start)-(end) : mtime filter\n"
    "\t\t ex. -20121231 : before 2012/12/31 00:00\n"
    "\t\t     1980/01/01.12:00- : after 1980/01/01 12:00\n"
    "\t\t     19800101120000000-2012/12/31,12:30:12.000\n"
    "\t\t       year must be 4 digits.\n"
    "\t\t       month,day,hour,minute,second must be 2 digits.\n"
    "\t\t       millisecond must be 3 digits.\n"
    "\t\t       any charactor for timefield separator is ignored.\n"
    "\t\t       cannot use '-' and ' ' for timefield separator.\n";

// Continues the /hash entry, so it is written directly after the literal that ends with that
// switch.
constexpr const char* kHashChoices = "\t\t type=[MD5|SHA1|SHA256|SHA384|SHA512|RIPEMD160]\n";

// Ends the usage of each mode; the caller has already written the blank line above the size block.
void WriteFilterBlocksAndVerbose(Console& console) {
  console.WriteOut(kSizeBlock);
  console.WriteOut("\n");
  console.WriteOut(kDateBlock);
  console.WriteOut("\n");
  console.WriteOut("\t/v : verbose output\n");
}

void WriteDiffUsage(Console& console) {
  console.WriteOut(
      "KumuloDiff diff [localtarget] [remotetarget]\n"
      "\n"
      "\t/localbase (path) : set local search basepath\n"
      "\t/localtarget (target) : set local search target\n"
      "\t/remotebase (path) : set remote search basepath\n"
      "\t/remotetarget (target) : set remote search target\n"
      "\n"
      "\t/regular : treat target string as regular expression\n"
      "\t/localregex : treat local target string as regular expression\n"
      "\t/remoteregex : treat remote target string as regular expression\n"
      "\n"
      "\t/r : search into subdirectories(both remote and local)\n"
      "\t/localr : search into local subdirectories\n"
      "\t/remoter : search into remote subdirectories\n"
      "\n"
      "\t/d : ignore directory structure.\n"
      "\t/locald : ignore directory structure in local.\n"
      "\t/remoted : ignore directory structure in remote.\n"
      "\n"
      "\t/ignoretime : ignore time difference.\n"
      "\t/ignoresize : ignore size difference.\n"
      "\t/hash (type): download and check hash difference\n");
  console.WriteOut(kHashChoices);
  console.WriteOut("\t/maxthread (value): set max threads for download\n\n");
  WriteFilterBlocksAndVerbose(console);
}

void WriteLocalUsage(Console& console) {
  console.WriteOut(
      "KumuloDiff local [localtarget]\n"
      "\n"
      "\t/localbase (path) : set local search basepath\n"
      "\t/localtarget (target) : set local search target\n"
      "\n"
      "\t/r : search into subdirectories\n"
      "\t/d : ignore directory structure.\n"
      "\t/regular : treat target string as regular expression\n"
      "\n"
      "\t/hash (type): calculate hash\n");
  console.WriteOut(kHashChoices);
  // The other two modes get this blank line from the end of their /maxthread text, a switch not
  // listed here.
  console.WriteOut("\n");
  WriteFilterBlocksAndVerbose(console);
}

void WriteListUsage(Console& console) {
  console.WriteOut(
      "KumuloDiff list [remotetarget]\n"
      "\n"
      "\t/remotebase (path) : set remote search basepath\n"
      "\t/remotetarget (target) : set remote search target\n"
      "\n"
      "\t/r : search into subdirectories\n"
      "\t/d : ignore directory structure.\n"
      "\t/regular : treat target string as regular expression\n"
      "\n"
      "\t/hash (type): download and calculate hash\n");
  console.WriteOut(kHashChoices);
  console.WriteOut("\t/maxthread (value): set max threads for download\n\n");
  WriteFilterBlocksAndVerbose(console);
}

std::string VersionNumberText() {
  const platform::VersionNumber& v = platform::kProductVersion;
  char version[64];
  // Four 32-bit numbers of at most 11 characters, three dots and the terminator need 48 bytes, so
  // the buffer cannot cut the text short.
  std::snprintf(version, sizeof version, "%d.%d.%d.%d", v.major, v.minor, v.patch, v.build);
  return version;
}

}  // namespace

// Without a default case, a compiler that checks enum switches can report a newly added mode that
// has no usage here.
void printusage(param::modetype mode, Console& console) {
  console.WriteOut("KumuloDiff version " + VersionNumberText() + "\n\n");
  switch (mode) {
    case param::diff:
      WriteDiffUsage(console);
      break;
    case param::local:
      WriteLocalUsage(console);
      break;
    case param::list:
      WriteListUsage(console);
      break;
    case param::none:
      console.WriteOut("KumuloDiff [ list | local | diff ]\n");
      break;
  }
  console.WriteOut("\n");
}

// Written as it stands, since the text already ends its last line.
void PrintHelpPage(Console& console) { console.WriteOut(kHelpText); }

void PrintVersion(Console& console) {
  console.WriteOut("kumulodiff " + VersionNumberText() + "\n");
}
