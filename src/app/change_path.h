// The change-path dialog: makes another drive and directory current and shows it in the
// path field, or says "Invalid path !!" with a tone and leaves the key that dismisses it
// for the command loop.
#pragma once

// Called with the pointer hidden; the screen beneath the dialog is restored on return.
void ChangePath();
