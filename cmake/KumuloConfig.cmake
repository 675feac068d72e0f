# The installed library as the imported target Kumulo::kumulo, with its include directory.
include("${CMAKE_CURRENT_LIST_DIR}/KumuloTargets.cmake")
