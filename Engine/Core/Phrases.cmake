# BudouX's Japanese phrase model, compiled into the engine as bytes so that the window, the
# headless runner and the page all find phrases alike and none reads a file for it at run time.
# Written at configure time, again whenever the model file changes.
set(PHRASE_MODEL ${CMAKE_SOURCE_DIR}/Engine/Core/budoux/ja.json)
if(NOT EXISTS ${PHRASE_MODEL})
  message(FATAL_ERROR "The Japanese phrase model ${PHRASE_MODEL} is missing: lines are wrapped between "
                      "phrases by it (see Engine/Core/budoux/README.md)")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PHRASE_MODEL})
file(READ ${PHRASE_MODEL} PHRASE_MODEL_HEX HEX)
string(LENGTH "${PHRASE_MODEL_HEX}" PHRASE_MODEL_HEX_LENGTH)
math(EXPR PHRASE_MODEL_SIZE "${PHRASE_MODEL_HEX_LENGTH} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," PHRASE_MODEL_BYTES "${PHRASE_MODEL_HEX}")
set(PHRASE_MODEL_SOURCE ${CMAKE_BINARY_DIR}/generated/PhraseModelData.cpp)
file(WRITE ${PHRASE_MODEL_SOURCE}.new
     "// Made by Engine/Core/Phrases.cmake from Engine/Core/budoux/ja.json: do not edit.\n"
     "#include <cstddef>\n"
     "namespace eng {\n"
     "extern const unsigned char kJapanesePhraseModel[] = {${PHRASE_MODEL_BYTES}};\n"
     "extern const size_t kJapanesePhraseModelSize = ${PHRASE_MODEL_SIZE};\n"
     "}  // namespace eng\n")
file(COPY_FILE ${PHRASE_MODEL_SOURCE}.new ${PHRASE_MODEL_SOURCE} ONLY_IF_DIFFERENT)
