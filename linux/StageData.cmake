# Lays out the product's data folder from the generated library folder: the classes, their files and the help
# banner in pictureFrames/, the starter library (the user's part of a library) in starter/.
# cmake -DCONTENT=<generated pictureFrames> -DDATA=<share/zintaro> -P StageData.cmake
file(REMOVE_RECURSE ${DATA})
file(MAKE_DIRECTORY ${DATA}/pictureFrames ${DATA}/starter)
file(GLOB entries RELATIVE ${CONTENT} ${CONTENT}/*)
foreach(entry ${entries})
  if(entry MATCHES "^(instances\\.cfg|textures\\.cfg|tex[0-9]+|images)$")
    file(COPY ${CONTENT}/${entry} DESTINATION ${DATA}/starter)
  else()
    file(COPY ${CONTENT}/${entry} DESTINATION ${DATA}/pictureFrames)
  endif()
endforeach()
if(NOT EXISTS ${DATA}/starter/instances.cfg OR NOT EXISTS ${DATA}/pictureFrames/helpBanner.jpg)
  message(FATAL_ERROR "StageData: ${CONTENT} is not a generated library folder")
endif()
