#pragma once

// What every command of the program (a run, a sweep) sets up first, before
// it opens a file or a connection: the standard descriptors it was started
// without opened on /dev/null (else they would take its first files and
// receive its own lines), SIGPIPE ignored (a closed pipe shows as a failed
// write, never as death), and every signal that ends the process removing
// the temporary names of the files being written. SIGINT, SIGTERM and SIGHUP
// are left to the command, which ends in order on them.
void StartUp();
