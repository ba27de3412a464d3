#pragma once

#include "store/Result.h"

#include <QString>
#include <QThread>
#include <functional>
#include <memory>
#include <string_view>


// SDL2_mixer's music object, as its header declares it.
typedef struct _Mix_Music Mix_Music;

// The functions of SDL2_mixer, loaded on first need.
class SoundLibrary;

// The start-up music player over SDL2_mixer: open a sound file, play it once in the background,
// stop it, close. WAV, MP3, OGG and FLAC play through SDL2_mixer itself; MIDI through FluidSynth
// with the General MIDI sound font of timgm6mb-soundfont.
//
// The audio device is opened by the first open() that gets as far as needing it, at most once in
// the player's life (a failed attempt is not repeated), and stays open until close(). A run that
// plays no music never touches the audio system.
class MediaPlayer {
public:
    MediaPlayer() = default;
    ~MediaPlayer();
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    // The sound file: absolute, or relative to the current directory.
    QString FileName;

    // Opens FileName for playing. On failure nothing plays and the result holds the layer's
    // Russian description, naming the file, without a closing full stop.
    Result open();
    // open() on a thread of its own: a MIDI file's sound font takes up to a second to load, which
    // the window must not wait through. done then gets the outcome on context's thread, unless
    // context is gone by then. One at a time; the player waits for it before it goes or closes.
    void openInBackground(QObject* context, std::function<void(const Result&)> done);
    // Starts the opened file from its beginning, once. False when it could not start.
    bool play();
    // Halts the playback; it has stopped when this returns.
    void stop();
    // Releases the file and the audio device.
    void close();

    bool playing() const;

private:
    const SoundLibrary* sound_ = nullptr;
    Mix_Music* music_ = nullptr;
    bool deviceTried_ = false;
    bool deviceOpen_ = false;
    std::unique_ptr<QThread> opening_;
    Result opened_;
};

// The path of the General MIDI sound font MIDI files play with; empty when none is installed.
QString generalMidiSoundFont();

// Whether bytes hold a Standard MIDI File whose header and tracks are whole and whose events
// can be read to the end of each track. The synthesizer takes a damaged file without a word and
// plays silence, so the player checks for itself.
bool isWellFormedMidi(std::string_view bytes);
