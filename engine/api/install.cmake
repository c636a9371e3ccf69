# SPDX-License-Identifier: Apache-2.0
# cmake --install: the header, both libraries, a CMake package
# (find_package(qr2d CONFIG) -> qr2d::qr2d, qr2d::qr2d_static) and qr2d.pc,
# qr2d-static.pc, all in the component "library" (cmake --install DIR
# --component library).
include(CMakePackageConfigHelpers)

install(FILES ${PROJECT_SOURCE_DIR}/include/qr2d/qr2d.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qr2d COMPONENT library)
# Two export sets, so that only the static library's users need libpng.
foreach(kind shared static)
  set(export qr2dTargets)
  if(kind STREQUAL static)
    set(export qr2dStaticTargets)
  endif()
  install(TARGETS qr2d_${kind} EXPORT ${export}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library
          INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endforeach()

set(QR2D_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/qr2d)
foreach(export qr2dTargets qr2dStaticTargets)
  install(EXPORT ${export} NAMESPACE qr2d:: DESTINATION ${QR2D_CMAKE_DIR} COMPONENT library)
endforeach()
configure_package_config_file(${CMAKE_CURRENT_SOURCE_DIR}/qr2dConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/qr2dConfig.cmake INSTALL_DESTINATION ${QR2D_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/qr2dConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qr2dConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/qr2dConfigVersion.cmake
        DESTINATION ${QR2D_CMAKE_DIR} COMPONENT library)

# Paths relative to the .pc file, so that an installed tree can be moved.
file(RELATIVE_PATH QR2D_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
# qr2d: the shared library; qr2d-static: the archive, with libpng. Neither
# names a language standard: the user's -std (C++20 or later) holds.
foreach(pc qr2d qr2d-static)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${pc}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT library)
endforeach()
