// KumuloDiff's writes to standard output and standard error. Everything written is UTF-8; wide
// text is converted where it is written, and every write on one stream goes through one C stream.
// Main thread.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

void WriteOut(std::string_view utf8);
void WriteOut(const std::wstring& text);
void WriteErr(std::string_view utf8);
void WriteErr(const std::wstring& text);

// printf-style line on standard error (numbers use the locale's decimal separator).
void PrintErr(const char* format, ...) __attribute__((format(printf, 1, 2)));

// From now on, when standard error is not a terminal, its lines are collected and written in
// blocks: the same bytes in far fewer writes. On a terminal every write still goes out at once.
// What is collected goes out at FlushErr and when the process exits.
void WriteErrInBlocks();
// Writes out what standard error has collected. Call it before anything that waits (on the
// network, on input) and before writing standard output, so that lines keep their order.
void FlushErr();

// Flushes standard output. Returns 0, or the error number of the first write to it that failed
// since the last call.
int FinishOut();

// Writes `line` ("cannot read ...") to standard error as the reason why the output of the run is
// incomplete, and counts it: the mode routine then ends with exit code 2.
void ReportIncomplete(std::string_view line);
// How many lines ReportIncomplete has written in this process.
std::size_t IncompleteReports();

// Ends a mode that prints lines (a listing, the diff report): what standard error has collected,
// then each of `lines` followed by a line end on standard output, converted and written a block at
// a time; a failed write to standard output is reported ("cannot write output: ..."). Returns 2
// when anything was reported with ReportIncomplete since IncompleteReports() was `reports_before`,
// and 0 otherwise.
int FinishListing(const std::vector<std::wstring>& lines, std::size_t reports_before);
