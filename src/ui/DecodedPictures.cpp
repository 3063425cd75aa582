/*
 * Purges Qt Quick's pixmap cache through a private header, which may change between Qt releases.
 */
#include "DecodedPictures.h"

#include <private/qquickpixmapcache_p.h>

void DecodedPictures::dropUnused()
{
    QQuickPixmap::purgeCache();
}
