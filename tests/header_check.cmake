# The public header compiles, warning-free and pedantic, as C89 to C2x and as
# C++11 to C++23, and also where the compiler knows no GNU attributes.
#
#   cmake -DC_COMPILER=... -DCXX_COMPILER=... -DINCLUDE_DIR=... -DSOURCE=... -P header_check.cmake

set(failed "")
function(try_compile_as compiler lang std)
  execute_process(
    COMMAND ${compiler} -x ${lang} -std=${std} ${ARGN} -fsyntax-only -Wall -Wextra -Werror
            -pedantic-errors -I${INCLUDE_DIR} ${SOURCE}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " extra)
    set(failed "${failed}${lang} ${std} ${extra}:\n${out}${err}\n" PARENT_SCOPE)
  endif()
endfunction()

foreach(std c89 c99 c11 c17 c2x)
  try_compile_as(${C_COMPILER} c ${std})
endforeach()
foreach(std c++11 c++14 c++17 c++20 c++23)
  try_compile_as(${CXX_COMPILER} c++ ${std})
endforeach()
# No __GNUC__, and any attribute left in the header is a syntax error.
try_compile_as(${C_COMPILER} c c89 -U__GNUC__ "-D__attribute__(x)=no_attributes_here")
try_compile_as(${CXX_COMPILER} c++ c++11 -U__GNUC__ "-D__attribute__(x)=no_attributes_here")
if(failed)
  message(FATAL_ERROR "the public header does not compile as\n${failed}")
endif()
