# Shared target settings. Source lists are globbed per folder so that new
# files only need to be dropped into the right place.

function(tolvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(TOLVANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# tolvane_glob(<out-var> <dir> [EXCLUDE <regex>...])
function(tolvane_glob out dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
    "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.qrc")
  foreach(rx IN LISTS ARG_EXCLUDE)
    list(FILTER found EXCLUDE REGEX "${rx}")
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# tolvane_glob_dirs(<out-var> <root> <dir>...): tolvane_glob over each
# existing <root>/<dir>, in order.
function(tolvane_glob_dirs out root)
  set(all)
  foreach(dir IN LISTS ARGN)
    if(IS_DIRECTORY ${root}/${dir})
      tolvane_glob(found ${root}/${dir})
      list(APPEND all ${found})
    endif()
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

function(tolvane_qt_pch target)
  target_precompile_headers(${target} PRIVATE
    <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QByteArray>
    <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonValue> <QtCore/QJsonDocument>
    <QtCore/QObject> <QtCore/QDateTime> <QtCore/QUrl> <optional> <variant> <functional> <memory>)
endfunction()

# Unity builds: the libraries' sources compile in batches, which keeps a clean
# build on a small machine short. TOLVANE_UNITY turns them off (the dev
# preset does, for quicker single-file rebuilds).
# tolvane_unity(<target> [BATCH <sources per batch>])
function(tolvane_unity target)
  cmake_parse_arguments(ARG "" "BATCH" "" ${ARGN})
  if(NOT ARG_BATCH)
    set(ARG_BATCH ${TOLVANE_UNITY_BATCH})
  endif()
  if(TOLVANE_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ARG_BATCH})
    # GCC only spares types of the main file from this warning; in a batch no
    # source is the main file, so coroutine frames holding local lambdas trip it.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# tolvane_forbid_qt_modules(<target> <module>...): any header of the named Qt
# modules included by the target's own sources stops the compile with an
# error. Each header of the module gets a stub that comes first on the
# target's include path, so the layering holds in the compiler, not in review.
function(tolvane_forbid_qt_modules target)
  set(guard_root ${CMAKE_BINARY_DIR}/layer-guard/${target})
  foreach(module IN LISTS ARGN)
    set(real_dir "")
    get_target_property(dirs Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(dir IN LISTS dirs)
      if(dir MATCHES "/Qt${module}$" AND IS_DIRECTORY "${dir}")
        set(real_dir ${dir})
      endif()
    endforeach()
    if(NOT real_dir)
      message(FATAL_ERROR "tolvane_forbid_qt_modules: no include folder for Qt${module}")
    endif()
    file(GLOB headers RELATIVE ${real_dir} ${real_dir}/*)
    foreach(header IN LISTS headers)
      if(NOT IS_DIRECTORY ${real_dir}/${header})
        file(CONFIGURE OUTPUT ${guard_root}/Qt${module}/${header}
             CONTENT "#error \"${target} is below the UI layer: it must not include Qt${module}/${header}\"\n")
      endif()
    endforeach()
  endforeach()
  target_include_directories(${target} BEFORE PRIVATE ${guard_root})
endfunction()

# tolvane_use_test_clips(<target>): the target compiles tests/support/VideoClips.cpp,
# which makes and reads the tests' and benchmarks' video clips through the
# module libtolvane-test-clips.so (FFmpeg, tests/tools/VideoClipsModule.cpp),
# loaded on first use so that the programs start without FFmpeg. The module is
# defined by the first caller.
function(tolvane_use_test_clips target)
  if(NOT TARGET tolvane-test-clips)
    add_library(tolvane-test-clips MODULE ${PROJECT_SOURCE_DIR}/tests/tools/VideoClipsModule.cpp)
    target_include_directories(tolvane-test-clips PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(tolvane-test-clips PRIVATE Qt6::Core PkgConfig::FFMPEG)
    tolvane_warnings(tolvane-test-clips)
  endif()
  target_compile_definitions(${target} PRIVATE TOLVANE_TEST_CLIPS_MODULE="$<TARGET_FILE:tolvane-test-clips>")
  add_dependencies(${target} tolvane-test-clips)
endfunction()

# tolvane_use_media_module(<target>): a test or benchmark program that may shrink
# videos finds the transcoder's FFmpeg module where the desktop's build puts it
# (its main passes TOLVANE_MEDIA_MODULE_DIR to VideoTranscoder::setModuleFolder).
function(tolvane_use_media_module target)
  target_compile_definitions(${target} PRIVATE TOLVANE_MEDIA_MODULE_DIR="$<TARGET_FILE_DIR:tolvane-media>")
  add_dependencies(${target} tolvane-media)
endfunction()
