#include "diff/mainproc.h"

#include "diff/local_list.h"
#include "diff/remote_list.h"

int mainproc(KumuloAPI& API, param::paramdata& param) {
  switch (param.mode) {
    case param::local:
      return listLocal(param);
    case param::list:
      return listKumulo(API, param);
    case param::diff:
      // The comparison is not built yet: this mode ends once the API object is prepared.
      return 0;
    default:
      return 1;
  }
}
