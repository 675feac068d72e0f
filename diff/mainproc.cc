/*
 * Runs the mode that param.mode selects and returns its result unchanged; a value without a case
 * gives 1.
 */
#include "diff/mainproc.h"

#include "diff/diff_kumulo.h"
#include "diff/local_list.h"
#include "diff/remote_list.h"

int mainproc(KumuloAPI& API, param::paramdata& param) {
  switch (param.mode) {
    case param::local:
      return listLocal(param);
    case param::list:
      return listKumulo(API, param);
    case param::diff:
      return diffKumulo(API, param);
    default:
      return 1;
  }
}
