// PENDING MERGE: stands in for the local listing until its branch is merged; delete then.
#include "diff/console.h"
#include "diff/local_list.h"

int listLocal(param::paramdata&) {
  WriteErr("the local listing is not part of this build yet\n");
  return 0;
}
