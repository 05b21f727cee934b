#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// What the audio plug-in hands its calls to once the players' library is
// loaded. Throws ChannelError for a refused call.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual QVariant handle(const QString &method, const QVariantMap &args) = 0;
};

// The players' library and its one entry point.
inline constexpr const char *kAudioBackendLibrary = "tamsel_audio_backend.so";
inline constexpr const char *kAudioBackendEntry = "tamsel_audio_backend_create";
using CreateAudioBackend = AudioBackend *(*)(const QString *assetsRoot);
