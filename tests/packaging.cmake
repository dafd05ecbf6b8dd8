# The files that install beside the program, checked with Debian's own tools, and the
# install itself. Each check fails on any message, not only on errors.
add_test(NAME desktop_entry_valid
  COMMAND desktop-file-validate ${CMAKE_SOURCE_DIR}/data/org.example.quillmark.desktop)
add_test(NAME metainfo_valid
  COMMAND appstreamcli validate --no-net --strict
          ${CMAKE_SOURCE_DIR}/data/org.example.quillmark.metainfo.xml)
add_test(NAME man_page_lint_mandoc
  COMMAND mandoc -Tlint -W warning ${CMAKE_SOURCE_DIR}/docs/quillmark.1)
add_test(NAME man_page_lint_groff
  COMMAND groff -man -ww -z ${CMAKE_SOURCE_DIR}/docs/quillmark.1)
set_tests_properties(desktop_entry_valid man_page_lint_mandoc man_page_lint_groff
  PROPERTIES FAIL_REGULAR_EXPRESSION ".")

add_test(NAME install_layout
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/install_test.sh ${CMAKE_BINARY_DIR})
add_test(NAME bash_completion
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/completion_test.sh ${CMAKE_BINARY_DIR}
          $<TARGET_FILE:quillmark>)
add_test(NAME man_page_options
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/man_options_test.sh $<TARGET_FILE:quillmark>
          ${CMAKE_SOURCE_DIR}/docs/quillmark.1)

quillmark_test(man_page_tests SOURCES man_page_test.cpp LIBS qm_machine)
target_compile_definitions(man_page_tests PRIVATE MAN_PAGE="${CMAKE_SOURCE_DIR}/docs/quillmark.1")

# The Debian package of an optimised build with the package's flags (make test's own):
# lintian may find no error or warning in it.
set(QUILLMARK_PACKAGE_CHECK_DIR "" CACHE PATH
    "An optimised build folder with QUILLMARK_HARDENING whose package lintian checks")
if(QUILLMARK_PACKAGE_CHECK_DIR)
  add_test(NAME package_lintian
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/package_test.sh ${QUILLMARK_PACKAGE_CHECK_DIR})
endif()
