#include "ear/ear_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ear {
namespace {

using scripted::Keys;

constexpr double kStepEveryMs = 300;      // a walking pace
constexpr double kHissLowHz = 4000;       // the growl's hiss, over the music's treble
constexpr double kHissHighHz = 16000;
constexpr int kMaxDelay = 48;             // 1 ms: wider than any head
constexpr double kSideDb = 6;             // the louder ear over the other, beyond the quiet difference
constexpr double kOneEarDb = 15;          // so far apart that only one ear hears it (plain stereo)
constexpr double kRadarDb = 12;           // the radar's pitches over their surroundings
constexpr double kToneDb = 15;            // a tone of the call or the ring over its surroundings
constexpr int kMostHits = 6;              // more shots than any monster takes
constexpr double kRadarPeriodMs = 500;    // the radar pings twice a second
constexpr double kQuietFalls = 0.5;       // how the quiet ears follow the music down, per block
constexpr double kQuietRises = 0.99;      // and up (a time of two seconds)
constexpr int kDropoutFrames = kMixRate / 500;  // 2 ms of nothing at all in both ears
// Longer than any item of the menu, and never the same twice running (a hand
// is no clock): a dropout that comes as regularly cannot hide every answer.
double askAgainAfterMs(int asked) { return 6000 + 700 * (asked % 3); }
constexpr int kMostTurnsRound = 2;        // two half turns: the whole circle, and no radar anywhere

double powerSum(double aDb, double bDb) { return toDb(std::pow(10, aDb / 10) + std::pow(10, bDb / 10)); }

// While the game plays, its music never stops: a stretch of exact silence in
// both ears is the output itself dropping out (a browser on a busy computer).
bool hasDropout(const float* stereo) {
    int run = 0;
    for (int i = 0; i < kBlockFrames; ++i) {
        run = stereo[2 * i] == 0.0f && stereo[2 * i + 1] == 0.0f ? run + 1 : 0;
        if (run >= kDropoutFrames) return true;
    }
    return false;
}

}  // namespace

EarPlayer::EarPlayer(const Memory& memory, double handToEarMs) : memory_(memory), handToEarMs_(handToEarMs) {
    radarChord_ = memory.chordOf("radar.wav", 2);
    callChord_ = memory.chordOf("kfegyvervesz.wav", 3);
    crystalChord_ = memory.chordOf("kristaly.wav", 2);
}

void EarPlayer::hear(const float* stereo, std::size_t frames) {
    pending_.insert(pending_.end(), stereo, stereo + frames * 2);
    std::size_t used = 0;
    while (pending_.size() - used >= std::size_t(kBlockFrames) * 2) {
        const Block block = analyse(pending_.data() + used);
        used += std::size_t(kBlockFrames) * 2;
        blocks_.push_back(block);
        bands_.push_back(block.bands);
        listen(block);
    }
    pending_.erase(pending_.begin(), pending_.begin() + long(used));
}

EarPlayer::Block EarPlayer::analyse(const float* stereo) const {
    const Spectrum left(stereo, kBlockFrames, 2, kMixRate), right(stereo + 1, kBlockFrames, 2, kMixRate);
    Block block;
    const Bands l = left.bands(), r = right.bands();
    double total = 0;
    for (int b = 0; b < kBands; ++b) {
        block.bands[std::size_t(b)] = l[std::size_t(b)] + r[std::size_t(b)];
        total += block.bands[std::size_t(b)];
    }
    block.levelDb = toDb(total / 2);
    block.dropout = hasDropout(stereo);
    block.hissLeftDb = toDb(left.power(kHissLowHz, kHissHighHz));
    block.hissRightDb = toDb(right.power(kHissLowHz, kHissHighHz));
    const EarDelay delay = earDelay(left, right, 1500, kHissHighHz, kMaxDelay);
    block.delay = delay.lag;
    auto prominence = [&](double hz) { return std::max(left.toneProminenceDb(hz), right.toneProminenceDb(hz)); };
    // The ping and its octave together: speech touches one pitch at a time.
    if (!radarChord_.empty()) {
        block.radarDb = 1e9;
        for (double hz : radarChord_) block.radarDb = std::min(block.radarDb, prominence(hz));
    }
    for (double hz : callChord_) block.callTones += prominence(hz) >= kToneDb;
    for (double hz : crystalChord_) block.crystalTones += prominence(hz) >= kToneDb;
    return block;
}

void EarPlayer::read(std::string_view line) {
    note("read: " + std::string(line));
    if (line.find("pontod lett.") != std::string_view::npos) stage_ = Stage::done;  // the result: the game is over
}

std::vector<Keys> EarPlayer::keysPressed() {
    std::vector<Keys> pressed;
    while (!hands_.empty() && hands_.front().first <= nowMs()) {
        pressed.push_back(hands_.front().second);
        hands_.pop_front();
    }
    return pressed;
}

void EarPlayer::press(const Keys& keys, double afterMs) {
    const double at = std::max(nowMs() + afterMs, hands_.empty() ? 0.0 : hands_.back().first);
    hands_.emplace_back(at, keys);
}

void EarPlayer::note(const std::string& what) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%9.0f ms ", nowMs());
    diary_.push_back(stamp + what);
    if (std::getenv("VAKSOTET_EAR_DIARY") != nullptr) std::fprintf(stderr, "%s\n", diary_.back().c_str());
    if (diary_.size() > 60) diary_.pop_front();
}

std::string EarPlayer::diary() const {
    std::string text;
    for (const std::string& line : diary_) text += "\n  " + line;
    return text;
}

// ---------------------------------------------------------------- what it recognises

bool EarPlayer::heard(const char* recording, std::size_t onset, int blocks, double shape) const {
    const Remembered* known = memory_.recording(recording);
    if (known == nullptr) return false;
    const Likeness fit = likeness(*known, bands_, onset, std::min(blocks, known->blocks()));
    return fit.shape >= shape && fit.levelDb > -15 && fit.levelDb < 8;
}

bool EarPlayer::heardRadar(double withinMs) const {
    const std::size_t span = std::size_t(withinMs / kBlockMs);
    int run = 0;
    for (std::size_t i = blocks_.size() > span ? blocks_.size() - span : 0; i < blocks_.size(); ++i) {
        run = blocks_[i].radarDb >= kRadarDb ? run + 1 : 0;
        if (run >= 2) return true;  // a ping lasts 120 ms
    }
    return false;
}

// The growl's side from the last two blocks: one ear's hiss well over the
// other's (beyond what the music makes it), and with HRTF, where the ears
// differ less, the delay between them pointing the same way.
EarPlayer::Side EarPlayer::sideOfGrowl() const {
    if (blocks_.size() < 2) return Side::none;
    const Block& a = blocks_[blocks_.size() - 2];
    const Block& b = blocks_.back();
    if (a.dropout || b.dropout) return Side::none;  // half heard: the ears cannot be compared with the quiet
    const double leftDb = powerSum(a.hissLeftDb, b.hissLeftDb) - 3;
    const double rightDb = powerSum(a.hissRightDb, b.hissRightDb) - 3;
    // The music and every other sound but the monster's are balanced between
    // the ears: the difference itself tells the side.
    const double difference = leftDb - rightDb;
    const bool louder = std::max(leftDb - quietHissLeftDb_, rightDb - quietHissRightDb_) >= kSideDb;
    if (!louder || std::abs(difference) < kSideDb) return Side::none;
    const Side byLevel = difference > 0 ? Side::left : Side::right;
    if (std::abs(difference) >= kOneEarDb) return byLevel;
    // The ears hear both: the delay must agree (the right ear first means the right side).
    const int delay = a.delay + b.delay;
    const Side byDelay = delay > 4 ? Side::right : delay < -4 ? Side::left : Side::none;
    return byDelay == byLevel ? byLevel : Side::none;
}

// The newest block the output did not drop out in (the newest of all if it
// has dropped out in every one).
const EarPlayer::Block& EarPlayer::lastHeardBlock() const {
    for (auto block = blocks_.rbegin(); block != blocks_.rend(); ++block)
        if (!block->dropout) return *block;
    return blocks_.back();
}

// ---------------------------------------------------------------- what it does

void EarPlayer::listen(const Block& block) {
    // Anywhere in a game: the special weapon's call asks for K.
    if ((stage_ == Stage::walking || stage_ == Stage::fighting) && blocks_.size() >= 3 && !callChord_.empty()) {
        const std::size_t n = blocks_.size();
        const int need = int(callChord_.size());
        if (blocks_[n - 1].callTones >= need && blocks_[n - 2].callTones >= need && blocks_[n - 3].callTones >= need &&
            nowMs() - lastCallMs_ > 3000) {
            lastCallMs_ = nowMs();
            note("heard the call: K");
            press(scripted::key('k'));
        }
    }
    if ((stage_ == Stage::walking || stage_ == Stage::fighting) && heardCrystalMessage()) return;
    switch (stage_) {
        case Stage::menu: return inMenu();
        case Stage::intro: return inIntro(block);
        case Stage::walking: return walking();
        case Stage::fighting: return fighting();
        case Stage::crystal: return inCrystal();
        case Stage::ending:
        case Stage::done: return;
    }
}

// The main menu speaks its first item, "Új játék": Enter. An item missed
// (the output dropped out over it) is asked for again as a person would: any
// key but Enter and the arrows speaks it again, and the jingle swallows it.
void EarPlayer::inMenu() {
    const Remembered* item = memory_.recording("menu/ujjatek.wav");
    const int span = item ? std::min(12, item->blocks()) : 0;
    if (span == 0 || blocks_.size() < std::size_t(span) + 1) return;
    if (!heard("menu/ujjatek.wav", blocks_.size() - std::size_t(span), span, 0.75)) {
        if (nowMs() - askedAgainMs_ >= askAgainAfterMs(timesAsked_) && hands_.empty()) {
            askedAgainMs_ = nowMs();
            ++timesAsked_;
            note("no item heard yet: Space, to hear it again");
            press(scripted::kSpace, 0);
        }
        return;
    }
    note("heard \"Új játék\": Enter");
    press(scripted::kEnter);
    stage_ = Stage::intro;
    stageSince_ = nowMs();
}

// The intro begins after a moment's silence: Enter cuts it short; then the walk.
void EarPlayer::inIntro(const Block& block) {
    const bool begun = blocks_.size() >= 3 && blocks_[blocks_.size() - 3].levelDb < -70 && block.levelDb > -50;
    if (begun && hands_.empty() && nextStepMs_ == 0) {
        note("the intro begins: Enter");
        press(scripted::kEnter);
        nextStepMs_ = nowMs() + 1500;  // the intro hears one key a second
    }
    if (nextStepMs_ > 0 && nowMs() >= nextStepMs_) {
        stage_ = Stage::walking;
        stageSince_ = nowMs();
    }
}

// The crystal's message ends the walk and any fight. Its start may come with
// the last death, so it is known by the rhythm of its words a little later.
bool EarPlayer::heardCrystalMessage() {
    constexpr int kFrom = 100, kSpan = 75;
    const Remembered* message = memory_.recording("kristalyuzenet.wav");
    if (message != nullptr && message->blocks() >= kFrom + kSpan && blocks_.size() > kSpan) {
        const double fit = rhythmLikeness(*message, kFrom, bands_, blocks_.size() - kSpan, kSpan);
        if (fit >= 0.8) {
            note("heard the crystal's message");
            stage_ = Stage::crystal;
            crystalFromMs_ = nowMs() + message->lengthMs - (kFrom + kSpan) * kBlockMs;
            hands_.clear();
            return true;
        }
    }
    return false;
}

void EarPlayer::walking() {
    if (heardRadar(60)) return beginFight(Side::centre);
    const Side side = sideOfGrowl();
    if (side == Side::left || side == Side::right) return beginFight(side);
    // Nothing there: the quiet ears learn the music as it goes, quickly down
    // and slowly up, so that a growl not yet told apart is not learnt as quiet.
    // A dropout is no quiet of the music's: learnt, it would make the music
    // itself a growl until the ears had slowly risen again.
    const Block& b = blocks_.back();
    auto follow = [](double& quiet, double heard) {
        if (quiet < -150) quiet = heard;
        const double keep = heard < quiet ? kQuietFalls : kQuietRises;
        quiet = keep * quiet + (1 - keep) * heard;
    };
    if (!b.dropout) {
        follow(quietHissLeftDb_, b.hissLeftDb);
        follow(quietHissRightDb_, b.hissRightDb);
    }
    if (nowMs() >= nextStepMs_ && hands_.empty()) {
        press(scripted::kUp, 0);
        nextStepMs_ = nowMs() + kStepEveryMs;
    }
}

void EarPlayer::beginFight(Side side) {
    hands_.clear();  // no more steps
    shotsAtThis_ = 0;
    turnsRound_ = 0;
    stage_ = Stage::fighting;
    shotAtMs_ = -1;
    reloading_ = false;
    note(side == Side::centre ? "the radar: the monster is ahead" :
         side == Side::left   ? "a growl on the left"              : "a growl on the right");
    if (side == Side::centre) return shoot();
    turnTowards(side);
}

void EarPlayer::turnTowards(Side side) {
    press(side == Side::left ? scripted::kLeft : scripted::kRight);
    radarWaitSince_ = nowMs() + kReactionMs + handToEarMs_;
}

void EarPlayer::shoot() {
    press(scripted::kSpace);
    shotAtMs_ = nowMs() + kReactionMs + handToEarMs_;
}

// The shot's bang from the block the key fell in to the one after its sound
// is due (a browser may answer sooner than the player has learnt): a sound
// as loud as the recording of the shot (the empty click is far fainter).
bool EarPlayer::heardBang(std::size_t onset) const {
    const Remembered* shot = memory_.recording("loves.wav");
    if (shot == nullptr) return true;
    const std::size_t pressed = std::size_t(std::max(0.0, shotAtMs_ - handToEarMs_) / kBlockMs);
    for (std::size_t at = std::min(pressed, onset); at <= onset + 1; ++at)
        if (likeness(*shot, bands_, at, 2).levelDb > -8) return true;
    return false;
}

// A ping that began after `ms`: two blocks of the radar's pitch, the first
// of them wholly after that moment.
bool EarPlayer::pingSince(double ms) const {
    const std::size_t first = std::size_t(ms / kBlockMs) + 1;
    for (std::size_t i = first; i + 1 < blocks_.size(); ++i)
        if (blocks_[i].radarDb >= kRadarDb && blocks_[i + 1].radarDb >= kRadarDb) return true;
    return false;
}

void EarPlayer::fighting() {
    if (shotAtMs_ >= 0) return afterShot();
    // Turned: the radar says the monster is ahead.
    if (nowMs() < radarWaitSince_) return;
    if (pingSince(radarWaitSince_)) {
        note("the radar: shoot");
        return shoot();
    }
    if (nowMs() - radarWaitSince_ < kRadarPeriodMs + 300) return;
    // No radar: the growl tells where it is now; centred without the radar is behind.
    const Side side = sideOfGrowl();
    if (side == Side::left || side == Side::right) {
        note("still no radar; the growl is to a side");
        turnsRound_ = 0;
        return turnTowards(side);
    }
    // A monster behind is ahead after one half turn: a whole circle without
    // the radar means what sounds in the middle is no monster.
    const Block& b = lastHeardBlock();
    if (std::max(b.hissLeftDb - quietHissLeftDb_, b.hissRightDb - quietHissRightDb_) >= kSideDb &&
        turnsRound_ < kMostTurnsRound) {
        ++turnsRound_;
        note("no radar, a growl in the middle: behind");
        press(scripted::kRight);
        press(scripted::kRight, kReactionMs + 60);
        radarWaitSince_ = nowMs() + kReactionMs + 60 + handToEarMs_;
        return;
    }
    note("nothing more heard of the monster");
    stage_ = Stage::walking;
    nextStepMs_ = nowMs() + kReactionMs;
}

// After a shot: the empty click asks for a reload; the radar pinging again
// says the monster lives (shoot again); the radar silent past its period says
// it is gone: the death (or the time ran out).
void EarPlayer::afterShot() {
    const std::size_t onset = std::size_t(shotAtMs_ / kBlockMs);
    // The empty click is far fainter than a shot: no bang means no bullet. A
    // monster that takes more shots than any can is being clicked at.
    constexpr std::size_t kBangBlocks = 3;
    const bool empty = (blocks_.size() == onset + kBangBlocks + 1 && !heardBang(onset)) ||
                       (blocks_.size() == onset + kBangBlocks + 1 && shotsAtThis_ > kMostHits);
    if (blocks_.size() == onset + kBangBlocks + 1) ++shotsAtThis_;
    if (empty) {
        shotsAtThis_ = 0;
        if (reloading_) {
            note("empty again after the reload: no magazine left, the instant kill");
            press(scripted::key('4'));
            reloading_ = false;
            shotAtMs_ = -1;
            radarWaitSince_ = nowMs() + kReactionMs + handToEarMs_;
            return;
        }
        note("the empty click: reload");
        reloading_ = true;
        press(scripted::kEnter);
        press(scripted::kSpace, 2 * kReactionMs);
        shotAtMs_ = nowMs() + 2 * kReactionMs + handToEarMs_;
        return;
    }
    if (pingSince(shotAtMs_)) {
        reloading_ = false;
        return shoot();
    }
    if (nowMs() - shotAtMs_ < kRadarPeriodMs + 150) return;
    ++kills_;
    note("the radar fell silent: " + std::to_string(kills_) + " down; walk on");
    shotAtMs_ = -1;
    stage_ = Stage::walking;
    nextStepMs_ = nowMs();
}

void EarPlayer::inCrystal() {
    if (nowMs() < crystalFromMs_) return;
    const Block& b = blocks_.back();
    if (b.crystalTones >= int(crystalChord_.size()) && !crystalChord_.empty()) lastRingMs_ = nowMs();
    if (lastSpaceMs_ < 0) lastRingMs_ = nowMs();  // the first press is not an answer to a ring
    if (nowMs() - lastRingMs_ > 1000) {
        note("the crystal rings no more");
        stage_ = Stage::ending;
        return;
    }
    if (nowMs() - lastSpaceMs_ >= kReactionMs) {
        press(scripted::kSpace, 0);
        lastSpaceMs_ = nowMs();
    }
}

}  // namespace ear
