# What every package ships beside the program, made from the tree's own files
# so that nothing is kept twice:
#   ORV_COPYRIGHT     the holders' line of LICENSE ("2026-2027 The ... developers")
#   ORV_LICENSE_BODY  LICENSE below its title and copyright line
#   orv_users_readme(VAR)  the users' part of README.md: the title, its sentence
#                     and everything up to "# For developers", without the
#                     developers' commands right after the sentence
#   orv_write(PATH TEXT)  writes TEXT to PATH unless it holds it already, so
#                     that what is made of it is not made again for nothing
file(READ ${PROJECT_SOURCE_DIR}/LICENSE _orv_license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" _ "${_orv_license}")
set(ORV_COPYRIGHT ${CMAKE_MATCH_1})
string(REGEX REPLACE "^[^\n]*\n\nCopyright[^\n]*\n\n" "" ORV_LICENSE_BODY "${_orv_license}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md)

function(orv_write path text)
  file(WRITE ${path}.new "${text}")
  configure_file(${path}.new ${path} COPYONLY)
  file(REMOVE ${path}.new)
endfunction()

function(orv_users_readme var)
  file(READ ${PROJECT_SOURCE_DIR}/README.md text)
  string(FIND "${text}" "\n# For developers\n" end)
  if(end LESS 0)
    message(FATAL_ERROR "README.md has no \"# For developers\" heading")
  endif()
  string(SUBSTRING "${text}" 0 ${end} text)
  string(REGEX MATCH "\n\n(    [^\n]*\n)+" commands "${text}")
  string(FIND "${text}" "${commands}" at)
  string(LENGTH "${commands}" length)
  string(SUBSTRING "${text}" 0 ${at} head)
  math(EXPR at "${at} + ${length}")
  string(SUBSTRING "${text}" ${at} -1 tail)
  set(${var} "${head}\n${tail}" PARENT_SCOPE)
endfunction()
