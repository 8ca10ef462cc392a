function (newDoc, oldDoc, userCtx) {
  // validate_doc_update of a class's database (design document _design/tuvo),
  // which holds the class's word lists. tuvo-class puts the teacher's account
  // name into `teacher` when it uploads it (the stand-in server passes no
  // security object to this function).
  //
  // Only the teacher (or a server admin) writes, only list documents:
  //   _id       list:YYYYMMDDTHHMMSSZ-RANDOM (sorts by when it was assigned)
  //   name      what the list is called ("Week 12"), 1 to 80 characters
  //   assigned  when, as YYYY-MM-DDTHH:MM:SSZ
  //   text      the word list file as the teacher gave it, at most 65536
  //             characters; every device reads it with its own word-list reader
  // and no other field. A list may be deleted (withdrawn) by the teacher.
  var teacher = '@TEACHER@';
  function refuse(why) { throw({forbidden: 'tuvo: ' + why}); }
  var roles = userCtx.roles || [];
  if (userCtx.name !== teacher && roles.indexOf('_admin') < 0) refuse('only the teacher writes the class lists');
  if (newDoc._deleted) return;
  if (!/^list:[0-9]{8}T[0-9]{6}Z-[0-9a-f]{8}$/.test(newDoc._id)) refuse('a list id is list:YYYYMMDDTHHMMSSZ-RANDOM');
  var allowed = {_id: 1, _rev: 1, _revisions: 1, name: 1, assigned: 1, text: 1};
  for (var key in newDoc) {
    if (!allowed.hasOwnProperty(key)) refuse('a list has no field ' + key);
  }
  if (typeof newDoc.name !== 'string' || newDoc.name.length < 1 || newDoc.name.length > 80) refuse('name is 1 to 80 characters');
  if (typeof newDoc.assigned !== 'string' || !/^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$/.test(newDoc.assigned)) {
    refuse('assigned is YYYY-MM-DDTHH:MM:SSZ');
  }
  if (typeof newDoc.text !== 'string' || newDoc.text.length > 65536) refuse('text is the list file, at most 65536 characters');
}
