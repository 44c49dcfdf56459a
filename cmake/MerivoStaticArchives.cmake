# merivo_link_static_archives(TARGET): TARGET links the libraries below from their static
# archives where the system has them (Debian builds them position-independent), and the
# C++ run-time too. Every shared library a process loads costs it start-up time: mapping,
# binding its symbols, its constructors. The libraries themselves keep linking the shared
# ones, and so do the hosts that find the installed package.
set(MERIVO_STATIC_ARCHIVES
  "SQLite::SQLite3 sqlite3"
  "ZLIB::ZLIB z"
  "pugixml::shared pugixml"
  "PNG::PNG png16"
  "JPEG::JPEG jpeg"
  "GIF::GIF gif"
  "ICU::i18n icui18n"
  "ICU::uc icuuc"
  "ICU::data icudata"
  "LibXml2::LibXml2 xml2"
  "LibLZMA::LibLZMA lzma"
)

function(merivo_link_static_archives target)
  foreach(entry IN LISTS MERIVO_STATIC_ARCHIVES)
    separate_arguments(entry)
    list(GET entry 0 library)
    list(GET entry 1 name)
    string(TOUPPER "STATIC_${name}" feature)
    find_library(MERIVO_${feature}_ARCHIVE lib${name}.a)
    if(MERIVO_${feature}_ARCHIVE)
      # The archive takes the place of the shared library, which stays on the line only
      # for what the archive lacks and is dropped when nothing needs it.
      set(CMAKE_LINK_LIBRARY_USING_${feature}
        "${MERIVO_${feature}_ARCHIVE} -Wl,--push-state,--as-needed <LIBRARY> -Wl,--pop-state"
        PARENT_SCOPE)
      set(CMAKE_LINK_LIBRARY_USING_${feature}_SUPPORTED TRUE PARENT_SCOPE)
      set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${library} ${feature})
    endif()
  endforeach()
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
endfunction()
