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

function(tolvane_qt_pch target)
  target_precompile_headers(${target} PRIVATE
    <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QByteArray>
    <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonValue> <QtCore/QJsonDocument>
    <QtCore/QObject> <QtCore/QDateTime> <QtCore/QUrl> <optional> <variant> <functional> <memory>)
endfunction()
