#include "diff/mainproc.h"

#include "diff/local_list.h"

int mainproc([[maybe_unused]] KumuloAPI& API, param::paramdata& param) {
  switch (param.mode) {
    case param::local:
      return listLocal(param);
    case param::list:
    case param::diff:
      // The remote listing and the comparison are not built yet: these modes end once the API
      // object is prepared.
      return 0;
    default:
      return 1;
  }
}
