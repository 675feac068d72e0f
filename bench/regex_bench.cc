// Times the regular-expression engine of /regular targets against libstdc++'s std::wregex (the
// engine it replaced) and, when the build found it, Boost.Regex: each searches the relative paths
// of a tree of 100,000 files for the same expressions, as a local search matches them.
//
//   build/bench/regex_bench [names]     (default: 100000)
#include <chrono>
#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "diff/select/regular_expression.h"

#ifdef KUMULO_BENCH_BOOST
#include <boost/regex.hpp>
#endif

namespace {

// Relative paths as a walk of a tree of 1,000 directories reports them.
std::vector<std::wstring> TreeNames(int count) {
  static const wchar_t* const kWords[] = {L"report", L"photo", L"\u00C4rger", L"notes", L"backup"};
  std::vector<std::wstring> names;
  for (int i = 0; i < count; ++i) {
    names.push_back(L"d" + std::to_wstring(i / 1000) + L"\\sub" + std::to_wstring(i % 7) + L"\\" +
                    kWords[i % 5] + L"_" + std::to_wstring(i) + (i % 3 ? L".bin" : L".txt"));
  }
  return names;
}

using Search = std::function<bool(const std::wstring&)>;

// Milliseconds to compile `pattern` with `compile` and search every name; `found` counts hits.
double Time(const std::function<Search()>& compile, const std::vector<std::wstring>& names,
            std::size_t& found) {
  const auto start = std::chrono::steady_clock::now();
  const Search search = compile();
  found = 0;
  for (const std::wstring& name : names) found += search(name);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::wstring> names = TreeNames(argc > 1 ? std::stoi(argv[1]) : 100000);
  const wchar_t* const patterns[] = {L"\\.txt$", L"^d1[0-9]\\\\.*photo",
                                     L"(report|notes|backup)_\\d+\\.bin",
                                     L"[^\\\\]*_0*42\\d*\\.txt$", L"sub[0-3]\\\\.*\u00C4"};
  std::printf("%zu names; milliseconds to compile and search them all\n", names.size());
  std::printf("%-36s %9s %9s %9s %9s\n", "expression", "ours", "std", "boost", "std/ours");
  for (const wchar_t* pattern : patterns) {
    std::size_t ours_found, std_found, boost_found = 0;
    const double ours = Time(
        [&] {
          auto expression = std::make_shared<RegularExpression>(pattern);
          return [expression](const std::wstring& name) { return expression->Search(name); };
        },
        names, ours_found);
    const double standard = Time(
        [&] {
          auto expression = std::make_shared<std::wregex>(pattern, std::regex::ECMAScript);
          return [expression](const std::wstring& name) {
            return std::regex_search(name, *expression);
          };
        },
        names, std_found);
    double boost = 0;
#ifdef KUMULO_BENCH_BOOST
    boost = Time(
        [&] {
          auto expression = std::make_shared<boost::wregex>(pattern, boost::regex::ECMAScript);
          return [expression](const std::wstring& name) {
            return boost::regex_search(name, *expression);
          };
        },
        names, boost_found);
#endif
    std::string shown;
    for (const wchar_t* c = pattern; *c; ++c) shown += *c < 0x80 ? static_cast<char>(*c) : '?';
    std::printf("%-36s %9.1f %9.1f %9.1f %8.1fx%s\n", shown.c_str(), ours, standard, boost,
                standard / ours,
                ours_found == std_found && (boost == 0 || boost_found == ours_found)
                    ? ""
                    : "  (the engines disagree)");
  }
}
