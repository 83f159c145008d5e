# Installs the build tree into a fresh prefix and builds a C99 host against
# the installed tree only, once through pkg-config and once through the CMake
# package; each host initialises on the installed sample data.
#
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DHOST_DIR=... -DLIBDIR=... -DBINDIR=...
#         -DINCLUDEDIR=... -DSAMPLEDIR=... -DLIB_NAME=... -DSONAME=...
#         -DC_COMPILER=... -DGENERATOR=... -DPKG_CONFIG=... -DREADELF=... [-DHOST_FLAGS=...]
#         -P install_check.cmake

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " cmd)
    message(FATAL_ERROR "failed (${rc}): ${cmd}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# The library under its plain name, its SONAME with the ABI number, and the
# real file behind both.
set(lib ${prefix}/${LIBDIR}/${LIB_NAME})
foreach(f ${lib} ${prefix}/${LIBDIR}/${SONAME} ${prefix}/${INCLUDEDIR}/ruvo.h
          ${prefix}/${BINDIR}/ruvo-mkdata ${prefix}/${SAMPLEDIR}/mail.p ${prefix}/${SAMPLEDIR}/postal.mdb)
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
if(NOT IS_SYMLINK ${lib} OR NOT IS_SYMLINK ${prefix}/${LIBDIR}/${SONAME})
  message(FATAL_ERROR "${LIB_NAME} and ${SONAME} must be links to the versioned file")
endif()
run(${READELF} -d ${lib})
if(NOT out MATCHES "\\(SONAME\\)[^\n]*\\[${SONAME}\\]")
  message(FATAL_ERROR "SONAME is not ${SONAME}:\n${out}")
endif()
if(out MATCHES "\\((RPATH|RUNPATH)\\)")
  message(FATAL_ERROR "the installed library keeps a search path:\n${out}")
endif()
run(${prefix}/${BINDIR}/ruvo-mkdata --quiet --verify ${prefix}/${SAMPLEDIR})

# pkg-config, looking only at the installed tree.
if(NOT PKG_CONFIG)
  message(FATAL_ERROR "pkg-config not found")
endif()
set(ENV{PKG_CONFIG_LIBDIR} ${prefix}/${LIBDIR}/pkgconfig)
unset(ENV{PKG_CONFIG_PATH})
foreach(q cflags libs modversion)
  run(${PKG_CONFIG} --${q} ruvo-1.5)
  string(STRIP "${out}" pc_${q})
endforeach()
foreach(v libdir sampledatadir)
  run(${PKG_CONFIG} --variable=${v} ruvo-1.5)
  string(STRIP "${out}" pc_${v})
endforeach()
if(NOT pc_modversion STREQUAL "1.5")
  message(FATAL_ERROR "pkg-config version '${pc_modversion}'")
endif()
file(REAL_PATH ${pc_sampledatadir} pc_data)
file(REAL_PATH ${prefix}/${SAMPLEDIR} want_data)
if(NOT pc_data STREQUAL want_data)
  message(FATAL_ERROR "pkg-config sample data '${pc_sampledatadir}', expected ${want_data}")
endif()
separate_arguments(cflags UNIX_COMMAND "${pc_cflags}")
separate_arguments(libs UNIX_COMMAND "${pc_libs}")
separate_arguments(host_flags UNIX_COMMAND "${HOST_FLAGS}")
set(pc_host ${WORK_DIR}/pkg-config-host)
run(${C_COMPILER} -std=c99 -Wall -Wextra -pedantic-errors -Werror ${host_flags} ${cflags}
    ${HOST_DIR}/c_host.c -o ${pc_host} ${libs} -Wl,-rpath,${pc_libdir})
run(${pc_host} ${pc_sampledatadir})

# find_package, with the installed prefix as the only hint.
set(cm_build ${WORK_DIR}/cmake-host)
run(${CMAKE_COMMAND} -S ${HOST_DIR}/install_host -B ${cm_build} -G ${GENERATOR}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_C_FLAGS=${HOST_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${HOST_FLAGS}"
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DRUVO_EXPECTED_PREFIX=${prefix} -DRUVO_HOST_SOURCE=${HOST_DIR}/c_host.c)
run(${CMAKE_COMMAND} --build ${cm_build})
run(${CMAKE_CTEST_COMMAND} --test-dir ${cm_build} --output-on-failure)
