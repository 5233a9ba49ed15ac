#pragma once
// The operator's side of the simulated System Controller, reached from
// outside the program: the switches and keys a person works at the
// apparatus (local/remote, Disable, Jog +/-, Key, the pause key), a
// calibration mass on the load cell, fibers put in by hand, and a look at
// what the rig truly does. bivane-sc-sim reads these as lines on its
// standard input and answers each with one line on its standard output:
//
//   local on|off      the drive's local/remote switch (state 10, both limit lines)
//   disable on|off    contact detection switched off (state 5 on a closing move)
//   jog+ on|off       the Jog + key held or let go (input bit 0)
//   jog- on|off       the Jog - key (input bit 2)
//   key on|off        the key switch (input bit 1)
//   pause             the pause key: a running move holds (state 12) until "g"
//   load NEWTONS [CH] a calibration load hanging on the load cell (of
//                     channel CH; without it, the load train's cell)
//   mass KG [CH]      the same as a mass in kilograms (9.81 N per kg)
//   drift AU_PER_S    the zero of the load cells drifts from now on (0 stops it)
//   fibers COUNT      that many fresh fibers put between the faceplates
//   spacing STEPS     steps between force-versus-position records (0 to
//                     65535; 0: a record every millisecond the carriage moves)
//   show              nothing changes; the reply tells the truth
//
// On the tensile apparatus the operator also sets up the specimens; each
// setting holds for the specimens mounted from then on:
//   slack MM          mounted with MM of slack instead of taut
//   seat UM [N]       grips that give UM as they seat, mostly below N newtons
//   slip N UM [DROP]  grips that slip at N newtons, UM in all, the load
//                     falling by the fraction DROP at each slip (0: level)
//   slip off          grips that hold
//   coating N         the coating carries N newtons per unit strain
//   gauge MM          the gauge length between the grips
//   strength MPA      every specimen has this inert strength; "off" draws them
//   mount             a fresh specimen mounted now, at the carriage's place
//
// The answer is "ok" followed by the truth as name=value fields, or
// "error: " and the reason; a refused line changes nothing.

#include <QByteArray>
#include <QByteArrayView>

class ControllerModel;

// Runs one operator line on `model` and returns the answer (no line end).
QByteArray OperatorCommand(ControllerModel& model, QByteArrayView line);

// The truth as the answer carries it: "state=11 counter=… true=… inputs=…
// local=0 disable=0 jog+=0 jog-=0 key=0 separation=… stress=… fibers=…
// breaks=… load=… drift=…"; on the tensile apparatus "specimens=… strain=…
// stress=… glass=… extension=… slipped=…" stand where the bend rig's
// separation and stress are, and on the strip and pullout apparatus
// "specimens=… spacing=…".
QByteArray OperatorTruth(ControllerModel& model);
