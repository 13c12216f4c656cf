# The 2-D page (ProfilerVisualView) and its view base, drawn with GL through
# GLEW and Dear ImGui's OpenGL 3 renderer.
# Depends on: the plotting layer, the primitive manipulator, the project
# image and scan models (measurement area, active area, job state).
find_package(GLEW REQUIRED)
find_package(OpenCV REQUIRED COMPONENTS core imgproc imgcodecs)

# Where the laser line lies in each column of a camera image (no GL, no widgets).
add_library(quorvane_laser_line STATIC ${laser_line_sources})
target_compile_options(quorvane_laser_line PRIVATE ${QUORVANE_WARNINGS})
target_link_libraries(quorvane_laser_line PUBLIC quorvane_frontend_core)
quorvane_add_test(quorvane_laser_line_tests SOURCES ${laser_line_tests}
  DEPS quorvane_laser_line opencv_core opencv_imgproc)

find_package(OpenGL REQUIRED)
find_package(Qt5 REQUIRED COMPONENTS Widgets Test)
add_library(quorvane_profile_view STATIC ${profile_view_sources})
target_compile_options(quorvane_profile_view PRIVATE ${QUORVANE_WARNINGS})
target_link_libraries(quorvane_profile_view PUBLIC quorvane_plot quorvane_primitive_manipulator quorvane_laser_line
  quorvane_frontend_project quorvane_scan_models quorvane_frontend_core Qt5::Widgets
  PRIVATE GLEW::GLEW OpenGL::GL)
quorvane_qt_target(quorvane_profile_view)

# The text font and the icon font, where the program looks for "Fonts/".
# The badges are icon-font glyphs: without the font they would draw nothing.
set(profile_view_fonts ${PROJECT_BINARY_DIR}/frontend/src/Fonts)
set(profile_view_icon_font /usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf)
if(NOT EXISTS ${profile_view_icon_font})
  message(FATAL_ERROR "Icon font ${profile_view_icon_font} missing: the 2-D views' badges need it; "
    "install it with scripts/install-deps.sh (Debian package fonts-font-awesome)")
endif()
configure_file(${profile_view_icon_font} ${profile_view_fonts}/FontAwesome.ttf COPYONLY)
set(profile_view_text_font /usr/share/fonts/truetype/wqy/wqy-microhei.ttc)
if(EXISTS ${profile_view_text_font})
  configure_file(${profile_view_text_font} ${profile_view_fonts}/SimHei.ttf COPYONLY)
else()
  message(STATUS "Font ${profile_view_text_font} missing: the 2-D views fall back to ImGui's own font")
endif()

quorvane_add_gui_test(quorvane_profile_view_tests XVFB
  SOURCES ${profile_view_tests}
  DEPS quorvane_profile_view)
target_link_libraries(quorvane_profile_view_tests PRIVATE GLEW::GLEW OpenGL::GL Qt5::Test opencv_core
  opencv_imgcodecs)
target_compile_definitions(quorvane_profile_view_tests PRIVATE
  QUORVANE_FONT_PARENT_DIR="${PROJECT_BINARY_DIR}/frontend/src"
  QUORVANE_MODEL_CONTRACT_DIR="${PROJECT_SOURCE_DIR}/frontend/src/model/contract"
  QUORVANE_SCREENSHOT_DIR="${PROJECT_BINARY_DIR}/screenshots")

# The page against the real backend on the simulated head; a live surface
# frame goes through the point-cloud export.
find_package(PCL 1.13 QUIET REQUIRED COMPONENTS common io)
quorvane_add_gui_test(quorvane_profile_view_vek_tests XVFB NETNS
  SOURCES ${profile_view_vek_tests}
  DEPS quorvane_profile_view quorvane_parameter2ui)
quorvane_gui_test_runs_vek(quorvane_profile_view_vek_tests)
target_link_libraries(quorvane_profile_view_vek_tests PRIVATE Qt5::Test opencv_core opencv_imgcodecs
  quorvane_point_cloud_export ${PCL_IO_LIBRARIES})
add_dependencies(quorvane_profile_view_vek_tests stripcam_write_exparam)
target_compile_definitions(quorvane_profile_view_vek_tests PRIVATE
  STRIPCAM_WRITE_EXPARAM="$<TARGET_FILE:stripcam_write_exparam>"
  QUORVANE_FONT_PARENT_DIR="${PROJECT_BINARY_DIR}/frontend/src"
  QUORVANE_SCREENSHOT_DIR="${PROJECT_BINARY_DIR}/screenshots")
