/*
 * The switch passes each routine's result through unchanged; the local listing gets only the
 * parameter block, never the API object.
 */
#include "diff/cli/mainproc.h"

#include "diff/compare/diff_kumulo.h"
#include "diff/local/local_list.h"
#include "diff/remote/remote_list.h"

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
