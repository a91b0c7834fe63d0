# The manual (docs/manual.md, with the pictures beside it) becomes the PDF that the main
# menu's "Open Manual (pdf)" > "English (EN)" opens beside the module; the build fails when
# it cannot be made.
find_program(NIMBREL_PANDOC pandoc)
find_program(NIMBREL_WEASYPRINT weasyprint)
if(NOT NIMBREL_PANDOC OR NOT NIMBREL_WEASYPRINT)
  message(FATAL_ERROR "The manual is built with pandoc and weasyprint: run scripts/setup.sh")
endif()
set(NIMBREL_MANUAL_FILE Nimbrel_Manual_v232_EN.pdf CACHE INTERNAL "")
set(NIMBREL_DOCS_DIR ${PROJECT_SOURCE_DIR}/docs CACHE INTERNAL "")

# nimbrel_add_manual(target folder): a target that builds the manual's PDF into folder.
function(nimbrel_add_manual target folder)
  set(docs ${NIMBREL_DOCS_DIR})
  set(work ${PROJECT_BINARY_DIR}/docs/manual)
  file(GLOB pictures CONFIGURE_DEPENDS ${docs}/*.png)
  # The headings in the editor's own face, when the set-up script has fetched it.
  set(face_css ${work}/manual-face.css)
  set(face "${NIMBREL_FONT_PACKAGE_DIR}/700Bold/Oxanium_700Bold.ttf")
  if(EXISTS ${face})
    file(WRITE ${face_css} "@font-face { font-family: 'Oxanium'; src: url('file://${face}'); }\n")
  else()
    file(WRITE ${face_css} "/* Oxanium not fetched: the headings fall back to the body's face. */\n")
  endif()
  set(pdf ${folder}/${NIMBREL_MANUAL_FILE})
  add_custom_command(OUTPUT ${pdf}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${work} ${folder}
    COMMAND ${NIMBREL_PANDOC} ${docs}/manual.md --from=markdown-smart --to=html5 --standalone --toc --toc-depth=2
            --metadata=toc-title:Contents
            --css=file://${face_css} --css=file://${docs}/manual.css --output=${work}/manual.html
    COMMAND ${NIMBREL_WEASYPRINT} --quiet --base-url ${docs}/ ${work}/manual.html ${pdf}
    DEPENDS ${docs}/manual.md ${docs}/manual.css ${pictures}
    COMMENT "Building the manual ${NIMBREL_MANUAL_FILE}" VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${pdf})
endfunction()

