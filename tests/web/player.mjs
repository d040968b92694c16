// A player at the page who knows the game only from its trace, as a listener
// knows it from its sounds: walks on, turns until the monster is ahead, shoots
// and reloads, takes the special weapon and breaks the crystal; or, after its
// kills, lets every monster's time run out. Each key waits for the game's
// answer to the one before, as the terminal player of tests/e2e does.
import { Failure, press } from './harness.mjs';

export const kWholeGame = 121;
const kPatience = 20000;
const kWholeGameTime = 200000;  // longer than a whole game's own waits on its clock

// "#7" of "play3D ... tracked=1 #7", or '' when the sound got no handle.
const handleOf = (text) => {
  const handle = / #(\d+)$/.exec(text);
  return handle ? `#${handle[1]}` : '';
};

export class PagePlayer {
  constructor(page, trace, { kills = kWholeGame, thenLosesEveryLife = false, spoken = 'hangok/' } = {}) {
    Object.assign(this, { page, trace, plan: { kills, thenLosesEveryLife } });
    this.kills = 0;
    this.bullets = 10;
    this.gameOver = false;
    this.result = '';
    this.weaponCalls = `play2D szornymotor ${spoken}kfegyvervesz.wav`;
    this.weaponTaken = `play2D effektmotor ${spoken}kfegyvermegvan.wav`;
    this.crystalStands = `play2D effektmotor ${spoken}kristalyuzenet.wav`;
    this.mainMenu = `play2D zenemotor ${spoken}menu/ujjatek.wav`;
    this.goodEnding = `play2D szornymotor ${spoken}zene/outro_joveg.mp3`;
    this.badEnding = `play2D szornymotor ${spoken}zene/outro_rosszveg.mp3`;
  }

  async play() {
    while (this.kills < this.plan.kills) await this.takeAStep('fight');
    if (this.plan.thenLosesEveryLife) {
      while (!this.gameOver) await this.takeAStep('standStill');
    } else if (this.plan.kills >= kWholeGame) {
      await this.breakTheCrystal();
    }
    if (this.gameOver || this.plan.kills >= kWholeGame) await this.hearTheEnd();
  }

  async takeAStep(meeting) {
    let met = await this.press('ArrowUp', 'key 72', ['srand ', 'play3D szornymotor hangok/szorny.wav', this.weaponCalls]);
    if (met.text.startsWith('play3D')) {
      await (meeting === 'fight' ? this.fight(met) : this.standStill());
      if (this.gameOver) return;
      met = await this.trace.await(['srand ', this.weaponCalls, this.crystalStands]);
    }
    if (met.text.startsWith(this.weaponCalls)) {
      await this.press('k', 'key 107', [this.weaponTaken]);
      await this.trace.await(['srand ', this.crystalStands]);
    }
  }

  // Turns right until the monster is ahead (the trace's draw says where it
  // is), then shoots until it dies, reloading when the magazine is empty.
  async fight(monster) {
    const radar = await this.trace.await(['play3D szornymotor hangok/radar.wav']);
    const side = await this.trace.await(['rand ']);
    const radarHandle = handleOf(radar.text);
    const monsterSide = Number(side.text.slice(5)) % 3;
    const turned = radarHandle ? `setIsPaused ${radarHandle} ` : `setPosition ${handleOf(monster.text)} `;
    for (let facing = 1; facing !== monsterSide; facing = (facing + 1) % 4) {
      const turn = await this.press('ArrowRight', 'key 77', [turned, 'play2D effektmotor hangok/halal.wav']);
      if (turn.text.startsWith('play2D')) this.lost(`the monster's time ran out (${monster.text})`);
    }
    for (;;) {
      if (this.bullets === 0) {
        await this.press('Enter', 'key 13', ['play2D effektmotor hangok/toltes.wav']);
        this.bullets = 10;
      }
      const shot = await this.press('Space', 'key 32', ['play2D effektmotor hangok/szornyserul.wav',
                                                        'stopAllSounds szornymotor']);
      --this.bullets;
      if (shot.text.startsWith('stopAllSounds')) {
        const after = await this.trace.await(['play2D effektmotor ']);
        if (after.text !== 'play2D effektmotor hangok/szornyhalal1.wav looped=0 tracked=0')
          this.lost(`the monster was not killed (${monster.text})`);
        ++this.kills;
        return;
      }
    }
  }

  async standStill() {
    const lost = await this.trace.await(['play2D effektmotor hangok/halal.wav', this.badEnding], kWholeGameTime);
    this.gameOver = lost.text.includes('outro');
  }

  async breakTheCrystal() {
    for (let hit = 0; hit < 100; ++hit) {
      const heard = await this.press('Space', 'key 32', ['play2D effektmotor hangok/kristaly.wav',
                                                         'play2D effektmotor hangok/uresloves.wav'],
                                     hit === 0 ? kWholeGameTime : kPatience);
      if (heard.text.includes('uresloves')) this.lost('the crystal met an empty gun');
    }
    await this.trace.await([this.goodEnding]);
  }

  // The ending's line on the screen, then the way back to the main menu.
  async hearTheEnd() {
    this.result = (await this.trace.await(['out '], kWholeGameTime)).text;
    await this.trace.await([this.mainMenu], kWholeGameTime);
  }

  // Presses `key`, waits until the game has read it (`read`, its last code)
  // and then for the first line of `answers`.
  async press(key, read, answers, patience = kPatience) {
    await press(this.page, key);
    await this.trace.await([read], patience);
    return this.trace.await(answers);
  }

  lost(why) { throw new Failure(`${why} after ${this.kills} kills`); }
}
