#pragma once

// The names the player passes to libmpv, written once.
namespace MpvProperty {
inline constexpr char TimePos[] = "time-pos";
inline constexpr char Duration[] = "duration";
inline constexpr char Pause[] = "pause";
inline constexpr char Volume[] = "volume";
inline constexpr char Mute[] = "mute";
inline constexpr char TrackList[] = "track-list";
inline constexpr char SubDelay[] = "sub-delay";
inline constexpr char SubText[] = "sub-text";
// Whether mpv draws the subtitles into the picture itself.
inline constexpr char SubVisibility[] = "sub-visibility";
inline constexpr char Aid[] = "aid";
inline constexpr char Sid[] = "sid";
// Track languages preferred when the next file opens: "jpn", "fa".
inline constexpr char Alang[] = "alang";
inline constexpr char Slang[] = "slang";
// true once the file played to its end (the last frame stays up).
inline constexpr char EofReached[] = "eof-reached";
// The hardware decoder in use: "no" for software, empty before a video is decoded.
inline constexpr char HwdecCurrent[] = "hwdec-current";
}

namespace MpvCommand {
inline constexpr char LoadFile[] = "loadfile";
inline constexpr char SubAdd[] = "sub-add";
inline constexpr char SubRemove[] = "sub-remove";
inline constexpr char Seek[] = "seek";
inline constexpr char Stop[] = "stop";
}

// Values of the track-list entries the player reads.
namespace MpvTrack {
inline constexpr char Id[] = "id";
inline constexpr char Type[] = "type";
inline constexpr char Title[] = "title";
inline constexpr char Lang[] = "lang";
inline constexpr char Selected[] = "selected";
inline constexpr char External[] = "external";
inline constexpr char ExternalFilename[] = "external-filename";
inline constexpr char Codec[] = "codec";
// The codecs of subtitles that carry their own styling.
inline constexpr char AssCodec[] = "ass";
inline constexpr char SsaCodec[] = "ssa";
inline constexpr char Audio[] = "audio";
inline constexpr char Sub[] = "sub";
}
