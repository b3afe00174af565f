# Writes a manual page from a tool's own --help text, so that the page says
# exactly what the tool says. Run at build time:
#   cmake -DTOOL=path -DNAME=vnkx -DSUMMARY="..." -DVERSION=0.1.0
#         [-DHELP_ARGS="--help"] [-DMORE_ARGS="create;--help"] -DOUT=vnkx.1 -P help-to-man.cmake
# MORE_ARGS, when given, runs the tool a second time (vnkpack's "create --help")
# and adds that text as its own section.
if(NOT HELP_ARGS)
  set(HELP_ARGS --help)
endif()

function(help_text args result)
  execute_process(COMMAND ${TOOL} ${args} OUTPUT_VARIABLE text RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${TOOL} ${args} failed with ${code}")
  endif()
  # roff: a backslash is written \e; a line starting with . or ' would be a
  # request, so it is preceded by the zero-width \&.
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

help_text("${HELP_ARGS}" main_text)
string(TIMESTAMP today "%Y-%m-%d" UTC)
set(page ".TH ${NAME} 1 \"${today}\" \"Vornak SFX ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\n${NAME} \\- ${SUMMARY}\n")
string(APPEND page ".SH DESCRIPTION\nWhat\n.B ${NAME} ${HELP_ARGS}\nprints:\n.PP\n.nf\n${main_text}.fi\n")
if(MORE_ARGS)
  help_text("${MORE_ARGS}" more_text)
  string(REPLACE ";" " " more_words "${MORE_ARGS}")
  string(APPEND page ".SH \"${NAME} ${more_words}\"\n.nf\n${more_text}.fi\n")
endif()
string(APPEND page ".SH LICENCE\nzlib licence; see /usr/share/doc/vnksfx/copyright or LICENSE in the sources.\n")
file(WRITE "${OUT}" "${page}")
