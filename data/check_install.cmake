# Installs the build into PREFIX and checks that every file is where the desktop looks for it.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(file bin/koruvan bin/koruvan-cli bin/machine-sim
             share/applications/org.koruvan.Koruvan.desktop
             share/metainfo/org.koruvan.Koruvan.metainfo.xml
             share/icons/hicolor/scalable/apps/org.koruvan.Koruvan.svg)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
execute_process(COMMAND desktop-file-validate ${PREFIX}/share/applications/org.koruvan.Koruvan.desktop
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed desktop entry does not validate")
endif()
file(REMOVE_RECURSE ${PREFIX})
