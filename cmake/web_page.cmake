# Puts unionfind-lab.html together: the page's frame (FRAME) with its style (STYLE), the style
# of pointing (POINTING), the module's script that emscripten wrote (MODULE), the module
# itself (BINARY, as base64) and the page's own script (SCRIPT) inline in place of @style@,
# @pointing@, @module@, @binary@ and @script@. The result goes to OUTPUT.
#
#   cmake -DFRAME=... -DSTYLE=... -DPOINTING=... -DMODULE=... -DBINARY=... -DSCRIPT=...
#         -DOUTPUT=... -P web_page.cmake

file(READ ${FRAME} page)
file(READ ${STYLE} style)
file(READ ${POINTING} pointing)
file(READ ${MODULE} module)
file(READ ${SCRIPT} script)
execute_process(COMMAND base64 -w 0 ${BINARY} OUTPUT_VARIABLE binary RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "base64 could not encode ${BINARY}")
endif()

# Inline, a style or a script ends at the first "</style" or "</script" in it.
foreach(part IN ITEMS style pointing module script)
  string(TOLOWER "${${part}}" lower)
  string(FIND "${lower}" "</script" script_end)
  string(FIND "${lower}" "</style" style_end)
  if(NOT script_end EQUAL -1 OR NOT style_end EQUAL -1)
    message(FATAL_ERROR "the page's ${part} holds </script or </style, which would end it inline")
  endif()
endforeach()

foreach(part IN ITEMS style pointing module binary script)
  string(FIND "${page}" "@${part}@" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${FRAME} has no @${part}@")
  endif()
  string(REPLACE "@${part}@" "${${part}}" page "${page}")
endforeach()
file(WRITE ${OUTPUT} "${page}")
