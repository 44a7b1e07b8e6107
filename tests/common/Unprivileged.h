#pragma once

// Root may read and write every file, so a test of an unreadable file or a read-only folder
// proves nothing when it runs as root (as the test command does). Called first in such a test
// function: when running as root, it runs this test function again in a copy of the test
// program as the unprivileged user "nobody" (runuser), checks that the copy passed and returns
// true, and the caller returns. Otherwise it returns false and the caller goes on with its
// checks. A failure of the copy fails the calling test with the copy's output.
bool ranAsUnprivilegedUser();
