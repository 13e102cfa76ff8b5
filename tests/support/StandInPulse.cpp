// A library named as the sound server's client library, without any of its
// functions: what a damaged or foreign copy looks like to the program.
extern "C" {
int sonalynStandInPulse = 0;
}
