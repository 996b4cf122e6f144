# Lays out the product's data folder from the generated library folder: the classes, their files and the help
# banner in pictureFrames/, the starter library (the user's part of a library) in starter/.
# The module's own banners go beside the classes.
# cmake -DCONTENT=<generated pictureFrames> -DBANNERS=<generated Linux banners> -DDATA=<share/zintaro> -P StageData.cmake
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
file(GLOB banners ${BANNERS}/*.jpg)
file(COPY ${banners} DESTINATION ${DATA}/pictureFrames)
if(NOT EXISTS ${DATA}/pictureFrames/helpBannerDaemon.jpg OR NOT EXISTS ${DATA}/starter/instances.cfg OR NOT EXISTS ${DATA}/pictureFrames/helpBanner.jpg)
  message(FATAL_ERROR "StageData: ${CONTENT} is not a generated library folder")
endif()
