# What `cmake --install` puts under the prefix: the program with its manual page, bash completion
# and license, the library with its public headers (under include/kumulo, so that programs include
# "api/client.h"), a pkg-config file and a CMake package. The installed program finds the library relative to itself, wherever the prefix is.
include(CMakePackageConfigHelpers)

set_target_properties(kumulodiff PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
install(TARGETS kumulodiff)
install(FILES "${KUMULODIFF_MAN_PAGE}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${KUMULODIFF_COMPLETION}" RENAME kumulodiff
        DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
install(FILES "${CMAKE_SOURCE_DIR}/LICENSE" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(TARGETS kumulo EXPORT KumuloTargets
        PUBLIC_HEADER DESTINATION "${KUMULO_INSTALL_INCLUDE_ROOT}/api")

set(KUMULO_CMAKE_PACKAGE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/Kumulo")
install(EXPORT KumuloTargets NAMESPACE Kumulo:: DESTINATION "${KUMULO_CMAKE_PACKAGE_DIR}")
write_basic_package_version_file("${CMAKE_BINARY_DIR}/KumuloConfigVersion.cmake"
                                 COMPATIBILITY SameMajorVersion)
install(FILES "${CMAKE_SOURCE_DIR}/cmake/KumuloConfig.cmake"
              "${CMAKE_BINARY_DIR}/KumuloConfigVersion.cmake"
        DESTINATION "${KUMULO_CMAKE_PACKAGE_DIR}")

# The pkg-config file finds the prefix from its own place, so that it holds for any prefix given
# at install time.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  message(FATAL_ERROR "the install layout needs CMAKE_INSTALL_LIBDIR and CMAKE_INSTALL_INCLUDEDIR relative to the prefix")
endif()
file(RELATIVE_PATH KUMULO_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
string(REGEX REPLACE "/$" "" KUMULO_PC_TO_PREFIX "${KUMULO_PC_TO_PREFIX}")
configure_file("${CMAKE_SOURCE_DIR}/cmake/kumulo.pc.in" "${CMAKE_BINARY_DIR}/kumulo.pc" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/kumulo.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
