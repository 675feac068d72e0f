/*
 * Tests an entry against the date range, then the size range, returning at the first bound broken;
 * a date bound of 0 is open too.
 */
#include "diff/select/entry_filter.h"

bool PassesSizeAndDateFilter(const param::paramdata& param, std::int64_t size, FILETIME mtime) {
  if (param.datefilter) {
    if (param.datestart != 0 && mtime < param.datestart) return false;
    if (param.dateend != 0 && mtime > param.dateend) return false;
  }
  if (param.sizefilter) {
    if (param.sizemin > 0 && size < param.sizemin) return false;
    if (param.sizemax > 0 && size > param.sizemax) return false;
  }
  return true;
}
