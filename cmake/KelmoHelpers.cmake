# kelmo_layer_library(NAME DIR LIBS...): a static library of every .cpp below DIR.
function(kelmo_layer_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.qrc")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARGN})
  target_compile_definitions(${name} PUBLIC KELMO_APP_ID="${KELMO_APP_ID}"
                             KELMO_VERSION="${PROJECT_VERSION}" QT_NO_KEYWORDS)
endfunction()

# kelmo_discover_tests(LIBS...): every tst_*.cpp in the current directory becomes one Qt Test
# executable and one CTest test. Other .cpp files below support/ are linked into each of them.
# A test whose file name starts with tst_dbus_ runs on a private session bus.
# SUPPORT_LIBS names support libraries of other test folders to link as well.
function(kelmo_discover_tests)
  cmake_parse_arguments(ARG "" "" "SUPPORT_LIBS" ${ARGN})
  set(libs ${ARG_UNPARSED_ARGUMENTS})
  get_filename_component(layer "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
  file(GLOB_RECURSE support CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp"
       "${CMAKE_CURRENT_SOURCE_DIR}/support/*.h")
  set(support_lib "")
  if(support)
    set(support_lib kelmo_test_support_${layer})
    add_library(${support_lib} STATIC ${support})
    target_include_directories(${support_lib} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${support_lib} PUBLIC ${libs} ${ARG_SUPPORT_LIBS} Qt6::Test)
  endif()
  # Every test executable of the folder, for a run that builds only some layers' tests.
  add_custom_target(kelmo_tests_${layer})
  foreach(file ${tests})
    get_filename_component(base "${file}" NAME_WE)
    set(target ${layer}_${base})
    add_executable(${target} "${file}")
    add_dependencies(kelmo_tests_${layer} ${target})
    target_link_libraries(${target} PRIVATE ${libs} ${support_lib} ${ARG_SUPPORT_LIBS} Qt6::Test)
    target_compile_definitions(${target} PRIVATE KELMO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                               KELMO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
    if(base MATCHES "^tst_dbus_")
      add_test(NAME ${layer}/${base} COMMAND dbus-run-session -- $<TARGET_FILE:${target}>)
    else()
      add_test(NAME ${layer}/${base} COMMAND ${target})
    endif()
    set_tests_properties(${layer}/${base} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;QT_ASSUME_STDERR_HAS_CONSOLE=1"
      LABELS "${layer}" TIMEOUT 600)
  endforeach()
endfunction()
