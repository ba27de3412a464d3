#include "platform/MediaPlayer.h"

#include "platform/ErrorBox.h"
#include "platform/NameText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <dlfcn.h>
#include <optional>

using namespace Qt::StringLiterals;

// SDL2_mixer, with SDL2 beneath it, is loaded by the first open() that needs the sound device.
// Linked in, it and the codecs behind it (FluidSynth, the sound servers' clients: some forty
// libraries) would be loaded at every start, music or not, and hold up the first window.
class SoundLibrary {
public:
    explicit SoundLibrary(void* handle) : handle_(handle) {}

    // Whether every function below was found.
    bool complete() const { return complete_; }

private:
    template <typename Function>
    Function take(const char* name)
    {
        const auto function = reinterpret_cast<Function>(dlsym(handle_, name));
        complete_ = complete_ && function;
        return function;
    }

    void* handle_;
    bool complete_ = true;

public:
    // Each one taken from the library by its own name, in the order they are declared.
#define KALVENA_SOUND_FUNCTION(member, function) decltype(&function) member = take<decltype(&function)>(#function)
    KALVENA_SOUND_FUNCTION(setHint, SDL_SetHint);
    KALVENA_SOUND_FUNCTION(setHintWithPriority, SDL_SetHintWithPriority);
    KALVENA_SOUND_FUNCTION(initSubSystem, SDL_InitSubSystem);
    KALVENA_SOUND_FUNCTION(quitSubSystem, SDL_QuitSubSystem);
    KALVENA_SOUND_FUNCTION(openAudio, Mix_OpenAudio);
    KALVENA_SOUND_FUNCTION(closeAudio, Mix_CloseAudio);
    KALVENA_SOUND_FUNCTION(quit, Mix_Quit);
    KALVENA_SOUND_FUNCTION(setSoundFonts, Mix_SetSoundFonts);
    KALVENA_SOUND_FUNCTION(loadMusic, Mix_LoadMUS);
    KALVENA_SOUND_FUNCTION(freeMusic, Mix_FreeMusic);
    KALVENA_SOUND_FUNCTION(playMusic, Mix_PlayMusic);
    KALVENA_SOUND_FUNCTION(haltMusic, Mix_HaltMusic);
    KALVENA_SOUND_FUNCTION(playingMusic, Mix_PlayingMusic);
#undef KALVENA_SOUND_FUNCTION
};

namespace {

// A MIDI file larger than this is no start-up tune; it is refused before it is read whole.
constexpr qint64 MaxMidiBytes = 16 * 1024 * 1024;

// The library's functions, or nullptr when it cannot be loaded; loaded once, never unloaded.
const SoundLibrary* soundLibrary()
{
    static const std::optional<SoundLibrary> loaded = []() -> std::optional<SoundLibrary> {
        // By its fixed name, through the system's library path: SDL2 comes with it.
        void* handle = dlopen(KALVENA_SDL_MIXER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return std::nullopt;
        SoundLibrary library(handle);
        if (!library.complete())
            return std::nullopt;
        return library;
    }();
    return loaded ? &*loaded : nullptr;
}



bool isMidiName(const QString& suffix)
{
    return suffix == u"mid" || suffix == u"midi" || suffix == u"kar" || suffix == u"rmi";
}

// Reads the big-endian number of n bytes at pos.
uint32_t bigEndian(std::string_view bytes, size_t pos, size_t n)
{
    uint32_t value = 0;
    for (size_t i = 0; i < n; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[pos + i]);
    return value;
}

// A variable-length quantity of at most four bytes, all inside [pos, end); false when it runs out.
bool readQuantity(std::string_view bytes, size_t& pos, size_t end, uint32_t& value)
{
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (pos >= end)
            return false;
        const auto byte = static_cast<unsigned char>(bytes[pos++]);
        value = (value << 7) | (byte & 0x7Fu);
        if (!(byte & 0x80u))
            return true;
    }
    return false;
}

bool wellFormedTrack(std::string_view bytes, size_t pos, size_t end)
{
    unsigned running = 0;  // the running status; 0 while there is none
    while (pos < end) {
        uint32_t delta = 0;
        if (!readQuantity(bytes, pos, end, delta) || pos >= end)
            return false;
        unsigned status = static_cast<unsigned char>(bytes[pos]);
        if (status & 0x80u) {
            ++pos;
        } else if (running) {
            status = running;
        } else {
            return false;
        }
        if (status == 0xFF) {
            if (pos >= end)
                return false;
            const auto type = static_cast<unsigned char>(bytes[pos++]);
            uint32_t length = 0;
            if (!readQuantity(bytes, pos, end, length) || length > end - pos)
                return false;
            pos += length;
            if (type == 0x2F)
                return true;  // end of track: what follows it is never read
            running = 0;
        } else if (status == 0xF0 || status == 0xF7) {
            uint32_t length = 0;
            if (!readQuantity(bytes, pos, end, length) || length > end - pos)
                return false;
            pos += length;
            running = 0;
        } else if (status >= 0xF1) {
            return false;  // real-time and common messages have no place in a file
        } else {
            const size_t dataBytes = (status & 0xF0u) == 0xC0 || (status & 0xF0u) == 0xD0 ? 1 : 2;
            if (end - pos < dataBytes)
                return false;
            for (size_t i = 0; i < dataBytes; ++i)
                if (static_cast<unsigned char>(bytes[pos + i]) & 0x80u)
                    return false;
            pos += dataBytes;
            running = status;
        }
    }
    return true;
}

}  // namespace

bool isWellFormedMidi(std::string_view bytes)
{
    if (bytes.size() < 14 || bytes.substr(0, 4) != "MThd")
        return false;
    const uint32_t headerLength = bigEndian(bytes, 4, 4);
    const uint32_t format = bigEndian(bytes, 8, 2);
    const uint32_t tracks = bigEndian(bytes, 10, 2);
    const uint32_t division = bigEndian(bytes, 12, 2);
    if (headerLength < 6 || headerLength > bytes.size() - 8 || format > 2 || tracks == 0 || (format == 0 && tracks != 1)
        || division == 0)
        return false;
    size_t pos = 8 + size_t{headerLength};
    uint32_t found = 0;
    while (found < tracks) {
        if (bytes.size() - pos < 8)
            return false;
        const std::string_view id = bytes.substr(pos, 4);
        const uint32_t length = bigEndian(bytes, pos + 4, 4);
        pos += 8;
        if (length > bytes.size() - pos)
            return false;
        if (id == "MTrk") {
            if (!wellFormedTrack(bytes, pos, pos + length))
                return false;
            ++found;
        }
        pos += length;  // chunks of other kinds are skipped, as readers must
    }
    return true;
}

QString generalMidiSoundFont()
{
    for (const char* path : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                             "/usr/share/sounds/sf3/default-GM.sf3"}) {
        const QString name = QString::fromLatin1(path);
        const QFileInfo info(name);
        if (info.isFile() && info.isReadable())
            return name;
    }
    return {};
}

MediaPlayer::~MediaPlayer()
{
    close();
}

void MediaPlayer::openInBackground(QObject* context, std::function<void(const Result&)> done)
{
    if (opening_)
        opening_->wait();
    opening_.reset(QThread::create([this] { opened_ = open(); }));
    QThread* thread = opening_.get();
    QObject::connect(thread, &QThread::finished, context, [this, thread, done = std::move(done)] {
        // A close, or another opening, since then has taken this one's place: its answer is void.
        if (opening_.get() != thread)
            return;
        opening_->wait();
        opening_.reset();
        done(opened_);
    });
    opening_->start();
}

Result MediaPlayer::open()
{
    const QString shown = shownFileName(FileName);
    if (FileName.isEmpty())
        return failedWith(u"Не задан файл музыки"_s);
    const QFileInfo info(FileName);
    const QString suffix = info.suffix().toLower();
    if (suffix == u"wma")
        return failedWith(u"Файл «%1» в формате Windows Media (WMA): этот формат не поддерживается. "
                           "Выберите музыку в формате MIDI, WAV, MP3 или OGG"_s
                          .arg(shown));
    if (!info.exists())
        return failedWith(u"Файл музыки «%1» не найден"_s.arg(shown));
    // Only a plain file: opening a named pipe or a device would wait for a writer that never comes.
    if (!info.isFile())
        return failedWith(u"«%1» не является звуковым файлом"_s.arg(shown));
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return failedWith(u"Не удалось открыть файл музыки «%1»"_s.arg(shown));

    const bool midi = isMidiName(suffix) || file.peek(4) == "MThd";
    QString soundFont;
    if (midi) {
        if (file.size() > MaxMidiBytes)
            return failedWith(u"Файл «%1» слишком велик для файла MIDI"_s.arg(shown));
        const QByteArray bytes = file.readAll();
        if (!isWellFormedMidi(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))))
            return failedWith(u"Файл «%1» повреждён или не является файлом MIDI"_s.arg(shown));
        soundFont = generalMidiSoundFont();
        if (soundFont.isEmpty())
            return failedWith(u"Не найден набор звуков General MIDI (пакет timgm6mb-soundfont): "
                               "файл «%1» воспроизвести нельзя"_s
                              .arg(shown));
    }
    file.close();

    sound_ = soundLibrary();
    if (!sound_)
        return failedWith(u"Не удалось загрузить звуковую библиотеку SDL2_mixer: музыку «%1» воспроизвести нельзя"_s.arg(shown));
    if (!deviceTried_) {
        deviceTried_ = true;
        // The program's own signal handling stays Qt's.
        sound_->setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (sound_->initSubSystem(SDL_INIT_AUDIO) == 0) {
            if (sound_->openAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) == 0)
                deviceOpen_ = true;
            else
                sound_->quitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (!deviceOpen_)
        return failedWith(u"Нет доступного звукового устройства: музыку «%1» воспроизвести нельзя"_s.arg(shown));

    if (music_) {
        sound_->freeMusic(music_);
        music_ = nullptr;
    }
    if (midi) {
        // The sound font named here, never one that the environment would slip in.
        sound_->setHintWithPriority("SDL_FORCE_SOUNDFONTS", "0", SDL_HINT_OVERRIDE);
        sound_->setSoundFonts(soundFont.toLocal8Bit().constData());
    }
    music_ = sound_->loadMusic(QFile::encodeName(FileName).constData());
    if (!music_)
        return failedWith(u"Файл «%1» повреждён или этот звуковой формат не поддерживается"_s.arg(shown));
    return Result::success();
}

bool MediaPlayer::play()
{
    return music_ && sound_->playMusic(music_, 0) == 0;
}

void MediaPlayer::stop()
{
    if (deviceOpen_)
        sound_->haltMusic();
}

bool MediaPlayer::playing() const
{
    return deviceOpen_ && sound_->playingMusic() != 0;
}

void MediaPlayer::close()
{
    if (opening_) {
        opening_->wait();
        opening_.reset();
    }
    if (music_) {
        sound_->freeMusic(music_);
        music_ = nullptr;
    }
    if (deviceOpen_) {
        sound_->closeAudio();
        sound_->quit();
        sound_->quitSubSystem(SDL_INIT_AUDIO);
        deviceOpen_ = false;
    }
}
