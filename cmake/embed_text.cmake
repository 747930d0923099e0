# Writes a C++ header that holds the text of one file as a string constant, so that a text kept
# in a file of its own (the step-through page's style and script, and the structure's header,
# whose lines the page shows) is compiled into the program as it is, byte for byte.
#
#   cmake -DINPUT=page.css -DOUTPUT=page_css.hpp -DNAME=kStyle -DNAMESPACE=unionfind::page
#         -P embed_text.cmake
#
# The text goes into a raw string literal; a text that holds the literal's closing delimiter is
# refused, as is one with a NUL byte, which CMake cannot read.
foreach(variable INPUT OUTPUT NAME NAMESPACE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "embed_text.cmake needs -D${variable}=...")
  endif()
endforeach()
file(READ "${INPUT}" text)
file(SIZE "${INPUT}" bytes)
string(LENGTH "${text}" length)
if(NOT length EQUAL bytes)
  message(FATAL_ERROR "${INPUT}: a NUL byte, which cannot be embedded")
endif()
set(delimiter "embedded_text")
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds \")${delimiter}\", which would end the literal")
endif()
get_filename_component(source "${INPUT}" NAME)
file(WRITE "${OUTPUT}.new"
     "// Generated from ${source} by cmake/embed_text.cmake; edit ${source} instead.\n"
     "#pragma once\n\n#include <string_view>\n\nnamespace ${NAMESPACE} {\n\n"
     "inline constexpr std::string_view ${NAME} = R\"${delimiter}(${text})${delimiter}\";\n\n"
     "}  // namespace ${NAMESPACE}\n")
# Only a changed header is written, so that what includes it is not built again for nothing.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
