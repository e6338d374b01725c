# Writes the Windows section of README.md ("### Windows hosts" up to the
# next second-level heading) as a text file with CRLF line ends.
#   cmake -DREADME=README.md -DOUT=README-Windows.txt -DVERSION=0.1.0 -P WindowsReadme.cmake
file(READ "${README}" text)
string(FIND "${text}" "\n### Windows hosts" start)
if(start LESS 0)
  message(FATAL_ERROR "${README} has no section \"### Windows hosts\"")
endif()
math(EXPR start "${start} + 1")
string(SUBSTRING "${text}" ${start} -1 section)
string(FIND "${section}" "\n## " end)
if(end GREATER 0)
  string(SUBSTRING "${section}" 0 ${end} section)
endif()
string(REGEX REPLACE "^### " "" section "${section}")
string(STRIP "${section}" section)
set(header "zanMediaInfo ${VERSION}: the Windows section of its README.\n\n")
string(REPLACE "\n" "\r\n" body "${header}${section}\n")
file(WRITE "${OUT}" "${body}")
