# The program's music fonts: Bravura as its package ships it and "Quillotone
# Symbols" made from it by scripts/make_music_fonts.py (Debian's
# python3-fonttools), in the build's fonts folder and, installed, in the
# installation's fonts folder, where the program adds them privately at
# start-up. The font itself is fetched by scripts/fetch_music_font.sh (run by
# scripts/setup.sh, and here when a clone has not run it yet).
set(QV_BRAVURA_OTF ${CMAKE_SOURCE_DIR}/external/bravura/bravura.otf)
if(NOT EXISTS ${QV_BRAVURA_OTF})
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/fetch_music_font.sh RESULT_VARIABLE fetch_result)
  if(NOT fetch_result EQUAL 0)
    message(FATAL_ERROR "The music font could not be fetched: run scripts/setup.sh (it needs npm).")
  endif()
endif()

# Debian's python, which has the fonttools package (a python of one's own
# on PATH may not).
find_program(QV_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(QV_FONTS_DIR ${CMAKE_BINARY_DIR}/fonts)
set(QV_MUSIC_FONTS ${QV_FONTS_DIR}/Bravura.otf ${QV_FONTS_DIR}/QuillotoneSymbols.otf)
add_custom_command(
  OUTPUT ${QV_MUSIC_FONTS}
  COMMAND ${QV_FONT_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/make_music_fonts.py ${QV_BRAVURA_OTF} ${QV_FONTS_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/make_music_fonts.py ${QV_BRAVURA_OTF}
          ${CMAKE_SOURCE_DIR}/qvcleancore/fonts/font_symbol_map.cpp
          ${CMAKE_SOURCE_DIR}/qvcleancore/symbols/glyph_table.cpp
          ${CMAKE_SOURCE_DIR}/support/bravura_glyphs.json
  COMMENT "Making the music fonts"
  VERBATIM)
add_custom_target(qv_music_fonts ALL DEPENDS ${QV_MUSIC_FONTS})
install(FILES ${QV_MUSIC_FONTS} DESTINATION fonts)
