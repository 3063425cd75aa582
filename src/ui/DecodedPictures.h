#pragma once

// Qt Quick keeps the pictures that no item shows any more, decoded, for up to half a minute, so
// that one shown again soon is not decoded again.
namespace DecodedPictures {
// Lets go of them now. Their textures go with the window's next frame.
void dropUnused();
}
