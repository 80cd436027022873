# The palettes' button pictures: drawn at build time by
# scripts/make_palette_images.py from the music font (and the Liberation
# text font for letters) into the build's palette-images folder, with the
# resource script that lists them. Needs MusicFonts.cmake (the font and
# the python with fonttools) first.
find_path(QV_LIBERATION_DIR LiberationSansNarrow-Bold.ttf
  PATHS /usr/share/fonts/truetype/liberation /usr/share/fonts/liberation NO_DEFAULT_PATH REQUIRED)
set(QV_PALETTE_IMAGES_DIR ${CMAKE_BINARY_DIR}/palette-images)
set(QV_PALETTE_IMAGES_RC ${QV_PALETTE_IMAGES_DIR}/palette_images.rc)
add_custom_command(
  OUTPUT ${QV_PALETTE_IMAGES_RC}
  COMMAND ${QV_FONT_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/make_palette_images.py ${QV_BRAVURA_OTF}
          ${QV_LIBERATION_DIR} ${QV_PALETTE_IMAGES_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/make_palette_images.py ${CMAKE_SOURCE_DIR}/scripts/make_ui_images.py
          ${QV_BRAVURA_OTF}
  COMMENT "Drawing the palettes' button pictures"
  VERBATIM)
add_custom_target(qv_palette_images ALL DEPENDS ${QV_PALETTE_IMAGES_RC})
