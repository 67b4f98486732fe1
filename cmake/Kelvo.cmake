# Build helpers shared by every source folder.
#
# Each folder builds one static library, kelvo_<folder>. Its headless sources are
# every *.cpp of the folder except those named in GUI_SOURCES (and PROGRAM_SOURCES);
# the GUI sources join the library only when wx is part of the build, so the
# headless tests and the sanitizer build never see a wx header.

function(kelvo_folder_library folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS;GUI_SOURCES;GUI_DEPENDS;LIBS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(gui_sources "")
  foreach(f IN LISTS ARG_GUI_SOURCES)
    list(APPEND gui_sources ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  set(excluded "")
  foreach(f IN LISTS ARG_EXCLUDE)
    list(APPEND excluded ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  if(gui_sources OR excluded)
    list(REMOVE_ITEM sources ${gui_sources} ${excluded})
  endif()

  set(target kelvo_${folder})
  set(all_sources ${sources})
  if(NOT KELVO_HEADLESS_ONLY)
    list(APPEND all_sources ${gui_sources})
  endif()

  if(all_sources)
    add_library(${target} STATIC ${all_sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC Threads::Threads ${ARG_LIBS})
    foreach(dep IN LISTS ARG_DEPENDS)
      target_link_libraries(${target} PUBLIC kelvo_${dep})
    endforeach()
    if(NOT KELVO_HEADLESS_ONLY AND gui_sources)
      target_link_libraries(${target} PUBLIC ${wxWidgets_LIBRARIES})
      foreach(dep IN LISTS ARG_GUI_DEPENDS)
        target_link_libraries(${target} PUBLIC kelvo_${dep})
      endforeach()
      # Precompiled wx headers for the window code only; computational files
      # must not see wx even by accident.
      target_precompile_headers(${target} PRIVATE <wx/wx.h>)
      if(sources)
        set_source_files_properties(${sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    foreach(dep IN LISTS ARG_DEPENDS)
      target_link_libraries(${target} INTERFACE kelvo_${dep})
    endforeach()
  endif()
endfunction()
